#pragma once

#include "base/clock.h"
#include "issuing/invoice_log.h"
#include "jobs/worker_message.h"

namespace teskar {

/// Followed by the path.
inline constexpr auto missing_pdf_text = "发票pdf文件不存在";

/// What a job needs in order to mail invoices.
struct MailContext {
    ProgramFolder folder;
    const Clock& clock;
    MailSettings mail;
};

/// Mails the PDF of an invoice to its buyer, and reports, stores and logs the result. A missing PDF is only reported
/// and logged. Throws Error if the network, the database or the log fails.
void mail_to_buyer(const MailContext& context, InvoiceLog& log, const LoggedInvoice& invoice, MessageSink& sink);

/// A line break and a line that says how many downloaded invoices still wait for their mail, which 自动发邮件 sends;
/// empty if none do.
QString waiting_mails_line(const ProgramFolder& folder);

/// The job that sends the PDFs of the invoices in one mail to `email`. Its result replaces the mail state of them all.
WorkerMessage send_invoice_email(const MailContext& context, std::span<const LoggedInvoice> invoice_list,
                                 const QString& email, MessageSink& sink);

/// The job that mails each of the invoices to its buyer, unless it is marked as sent.
WorkerMessage auto_send_invoice_email(const MailContext& context, std::span<const LoggedInvoice> invoice_list,
                                      MessageSink& sink);

} // namespace teskar
