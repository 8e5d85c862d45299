#pragma once

#include "issuing/result_file.h"
#include "issuing/send_email.h"
#include "storage/database.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <chrono>
#include <span>

namespace teskar {

/// What the commands and jobs need to know of a row of the invoice log.
struct LoggedInvoice {
    QString fpqqlsh;
    QString invoice_code;
    QString invoice_number;
    QString buyer_name;
    QString email;
    std::optional<QString> hash; ///< the fingerprint made when the request was written

    QString pdf_name() const;
    /// Relative to the program folder.
    QString pdf_path() const;
};

/// The issue dates, both included, and a part of the buyer's name, in which "%" and "_" are wildcards.
struct InvoiceFilter {
    QDate first_day;
    QDate last_day;
    QString buyer;
};

/// A row of the log as the invoice tab lists it.
struct ListedInvoice {
    LoggedInvoice invoice;
    std::vector<Value> columns; ///< all of them, in the table's order
};

/// Table `invoice`, on a connection of its own. Every change is committed at once; a failure throws Error.
class InvoiceLog {
public:
    explicit InvoiceLog(const QString& database_path) : db_(database_path) {}

    /// How long each change waits for another connection's lock before it throws DatabaseLocked, in place of the
    /// usual five seconds.
    void set_lock_wait(std::chrono::milliseconds wait);

    /// Stores the code, number and date of an issued invoice. A serial number that is not in the log is no error.
    void record_issue(const ResData& res_data);
    /// Stores the result of a mail to `recipient` with the invoices' PDFs. A mail that did not go out leaves an invoice
    /// that is mailed as it is: it says nothing of the mail that reached the buyer. A mail of unknown fate keeps its
    /// recipient where it is not the buyer's own address.
    void record_mail(std::span<const LoggedInvoice> invoices, const MailResult& result, const QString& recipient);

    std::optional<LoggedInvoice> find(const QString& fpqqlsh);
    /// Whether the invoice has been mailed to its buyer.
    bool is_mailed(const QString& fpqqlsh);
    /// The buyer's address, unless there is none or the invoice has been mailed.
    std::optional<QString> pending_address(const QString& fpqqlsh);
    /// The serials of the pending invoices whose last mail the server took whole but never confirmed, each with the
    /// address that this mail went to.
    QHash<QString, QString> uncertain_mails();
    /// Whether the invoice is one of those.
    bool mail_is_uncertain(const QString& fpqqlsh);
    /// The issued invoices that have an address and have not been mailed, oldest first.
    std::vector<LoggedInvoice> pending_invoices();

    qint64 count(const InvoiceFilter& filter);
    /// Newest first.
    std::vector<ListedInvoice> page(const InvoiceFilter& filter, int offset, int size);
    /// The rows of the export workbook: its captions, then the invoices, oldest first.
    std::vector<std::vector<Value>> export_rows(const InvoiceFilter& filter);

private:
    Database db_;
};

} // namespace teskar
