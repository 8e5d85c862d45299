#include "issuing/invoice_log.h"

#include "base/files.h"
#include "base/text.h"
#include "issuing/exchange.h"

namespace teskar {
namespace {

constexpr auto invoice_columns = "fpqqlsh,invoice_code,invoice_number,buyer_name,email,hash";
constexpr int invoice_column_count = 6;
constexpr auto mail_is_pending = "email_send_result != 1 AND email != ''";
// The mark of a mail of unknown fate, alone where it went to the buyer, else followed by the address that it went to.
constexpr auto mail_is_marked_uncertain = "email_send_tip LIKE ?";
constexpr auto uncertain_recipient_opening = "（收件人:";
constexpr auto uncertain_recipient_closing = "）";

QString uncertain_pattern()
{
    return QString(mail_uncertain_text) + '%';
}

constexpr struct {
    const char* column;
    const char* caption;
} exported[] = {
    {"fpqqlsh", "发票请求流水号"},
    {"invoice_code", "发票代码"},
    {"invoice_number", "发票号码"},
    {"open_date", "开票日期"},
    {"buyer_name", "购方名称"},
    {"buyer_tax_number", "购方税号"},
    {"seller_name", "销方名称"},
    {"seller_tax_number", "销方税号"},
    {"hjje", "合计金额"},
    {"hjse", "合计税额"},
    {"jshj", "价税合计"},
    {"email", "邮箱"},
    {"email_send_result", "邮箱发送结果"},
    {"email_send_tip", "邮箱发送提示"},
};

LoggedInvoice read_invoice(const Statement& row)
{
    return {.fpqqlsh = row.text(0),
            .invoice_code = row.text(1),
            .invoice_number = row.text(2),
            .buyer_name = row.text(3),
            .email = row.text(4),
            .hash = is_null(row.value(5)) ? std::nullopt : std::optional(row.text(5))};
}

std::vector<Value> read_values(const Statement& row, int first_column)
{
    std::vector<Value> values;
    for (int column = first_column; column < row.column_count(); ++column)
        values.push_back(row.value(column));
    return values;
}

Statement select_matching(Database& db, const QString& columns, const InvoiceFilter& filter, const QString& order = {})
{
    const auto digits = [](const QDate& day) { return day.toString(Qt::ISODate).remove('-'); };
    return db.query(
        fill("SELECT {} FROM invoice WHERE open_date BETWEEN ? AND ? AND buyer_name LIKE ? {}", columns, order),
        digits(filter.first_day), digits(filter.last_day), QString('%' + filter.buyer + '%'));
}

} // namespace

QString LoggedInvoice::pdf_name() const
{
    return get_invoice_filename(invoice_code, invoice_number, buyer_name);
}

QString LoggedInvoice::pdf_path() const
{
    return exchange_path(invoice_pdf_dir, pdf_name());
}

void InvoiceLog::set_lock_wait(std::chrono::milliseconds wait)
{
    db_.run(fill("PRAGMA busy_timeout={}", wait.count()));
}

void InvoiceLog::record_issue(const ResData& res_data)
{
    db_.run("UPDATE invoice SET invoice_code=?,invoice_number=?,open_date=? WHERE fpqqlsh=?", res_data.invoice_code,
            res_data.invoice_number, res_data.open_date, res_data.fpqqlsh);
}

void InvoiceLog::record_mail(std::span<const LoggedInvoice> invoices, const MailResult& result,
                             const QString& recipient)
{
    const QString copy_tip = result.uncertain
                                 ? result.tip + uncertain_recipient_opening + recipient + uncertain_recipient_closing
                                 : result.tip;
    // Whether the mail is sent is decided here, in the statement, on the state that it changes.
    Transaction transaction(db_);
    for (const LoggedInvoice& invoice : invoices) {
        db_.run("UPDATE invoice SET email_send_result=?1,email_send_tip=CASE WHEN email=?2 THEN ?3 ELSE ?4 END "
                "WHERE fpqqlsh=?5 AND (?1=1 OR email_send_result IS NOT 1)",
                result.sent ? 1 : 0, recipient, result.tip, copy_tip, invoice.fpqqlsh);
    }
    transaction.commit();
}

std::optional<LoggedInvoice> InvoiceLog::find(const QString& fpqqlsh)
{
    Statement row = db_.query(fill("SELECT {} FROM invoice WHERE fpqqlsh=? ORDER BY id", invoice_columns), fpqqlsh);
    return row.next() ? std::optional(read_invoice(row)) : std::nullopt;
}

bool InvoiceLog::is_mailed(const QString& fpqqlsh)
{
    return db_.query("SELECT 1 FROM invoice WHERE fpqqlsh=? AND email_send_result=1", fpqqlsh).next();
}

std::optional<QString> InvoiceLog::pending_address(const QString& fpqqlsh)
{
    Statement row =
        db_.query(fill("SELECT email FROM invoice WHERE fpqqlsh=? AND {} ORDER BY id", mail_is_pending), fpqqlsh);
    return row.next() ? std::optional(row.text(0)) : std::nullopt;
}

QHash<QString, QString> InvoiceLog::uncertain_mails()
{
    QHash<QString, QString> recipients;
    const QString sql = fill("SELECT fpqqlsh,email,email_send_tip FROM invoice WHERE {} AND {} ORDER BY id",
                             mail_is_pending, mail_is_marked_uncertain);
    for (Statement row = db_.query(sql, uncertain_pattern()); row.next();) {
        QString recipient = row.text(2).mid(QString(mail_uncertain_text).size());
        if (recipient.startsWith(uncertain_recipient_opening) && recipient.endsWith(uncertain_recipient_closing))
            recipient = recipient.mid(QString(uncertain_recipient_opening).size()).chopped(1);
        else
            recipient = row.text(1);
        recipients.insert(row.text(0), recipient);
    }
    return recipients;
}

bool InvoiceLog::mail_is_uncertain(const QString& fpqqlsh)
{
    const QString sql =
        fill("SELECT 1 FROM invoice WHERE fpqqlsh=? AND {} AND {}", mail_is_pending, mail_is_marked_uncertain);
    return db_.query(sql, fpqqlsh, uncertain_pattern()).next();
}

std::vector<LoggedInvoice> InvoiceLog::pending_invoices()
{
    const QString sql =
        fill("SELECT {} FROM invoice WHERE invoice_code != '' AND invoice_number != '' AND {} ORDER BY id",
             invoice_columns, mail_is_pending);
    std::vector<LoggedInvoice> invoices;
    for (Statement row = db_.query(sql); row.next();)
        invoices.push_back(read_invoice(row));
    return invoices;
}

qint64 InvoiceLog::count(const InvoiceFilter& filter)
{
    Statement row = select_matching(db_, "COUNT(*)", filter);
    return row.next() ? row.integer(0) : 0;
}

std::vector<ListedInvoice> InvoiceLog::page(const InvoiceFilter& filter, int offset, int size)
{
    const QString order = fill("ORDER BY id DESC LIMIT {} OFFSET {}", size, offset);
    std::vector<ListedInvoice> rows;
    for (Statement row = select_matching(db_, fill("{},*", invoice_columns), filter, order); row.next();)
        rows.push_back({read_invoice(row), read_values(row, invoice_column_count)});
    return rows;
}

std::vector<std::vector<Value>> InvoiceLog::export_rows(const InvoiceFilter& filter)
{
    QStringList columns;
    std::vector<std::vector<Value>> rows(1);
    for (const auto& [column, caption] : exported) {
        columns << column;
        rows.front().emplace_back(QString(caption));
    }
    for (Statement row = select_matching(db_, columns.join(','), filter, "ORDER BY id"); row.next();)
        rows.push_back(read_values(row, 0));
    return rows;
}

} // namespace teskar
