#include "issuing/mail_jobs.h"

#include "base/text.h"
#include "issuing/exchange.h"
#include "storage/database.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace teskar {
namespace {

bool check_pdf(const MailContext& context, const LoggedInvoice& invoice, MessageSink& sink)
{
    if (QFileInfo::exists(context.folder.path(invoice.pdf_path())))
        return true;
    const QString line = missing_pdf_text + invoice.pdf_path();
    sink.notice(line);
    write_log(context.folder, send_email_log_file, line, context.clock.now());
    return false;
}

/// Stores that the server has taken the mail of the invoices. Another connection that keeps the database locked is
/// waited for as long as the context allows; then the job stops with a message that tells the user not to mail them
/// again, since nothing else will.
void record_taken_mail(const MailContext& context, InvoiceLog& log, std::span<const LoggedInvoice> invoices,
                       const QString& email, const MailResult& result, MessageSink& sink)
{
    const auto began = std::chrono::steady_clock::now();
    for (bool told = false;; told = true) {
        try {
            return log.record_mail(invoices, result);
        } catch (const DatabaseLocked& locked) {
            if (!told)
                sink.notice("数据库正被其他程序占用，等待记录邮件发送结果……");
            if (std::chrono::steady_clock::now() - began >= context.record_wait) {
                QStringList numbers;
                for (const LoggedInvoice& invoice : invoices)
                    numbers << invoice.invoice_number;
                throw Refusal(fill("发票{}的邮件已发送至{}，但发送结果未能记入数据库：{}\n请勿再次发送此发票的邮件。",
                                   numbers.join("、"), email, locked.text()));
            }
            context.clock.pause(std::chrono::seconds(1));
        }
    }
}

/// Sends one mail with the PDFs of the invoices. `attached` is how the result line describes them.
void send_pdfs(const MailContext& context, InvoiceLog& log, std::span<const LoggedInvoice> invoices,
               const QString& email, const QString& attached, MessageSink& sink)
{
    QStringList paths;
    for (const LoggedInvoice& invoice : invoices)
        paths << invoice.pdf_path();
    const auto settle = [&](const MailResult& result) {
        const QString line = fill("收件人:{},{}。{}。", email, attached,
                                  result.sent        ? "发送成功"
                                  : result.uncertain ? mail_uncertain_text
                                                     : "发送失败");
        sink.notice(line);
        // Before the goodbye to the server, which may take long and may be cut short by a kill: the stored result is
        // what prevents a second mail, so nothing that can fail comes before it.
        if (result.sent)
            record_taken_mail(context, log, invoices, email, result, sink);
        else
            log.record_mail(invoices, result);
        write_log(context.folder, send_email_log_file, line, context.clock.now());
    };
    send_email(
        context.mail, email, context.folder, paths,
        {.before_end = [&](const MailResult& unknown) { log.record_mail(invoices, unknown); }, .settle = settle});
}

} // namespace

void mail_to_buyer(const MailContext& context, InvoiceLog& log, const LoggedInvoice& invoice, MessageSink& sink)
{
    if (check_pdf(context, invoice, sink))
        send_pdfs(context, log, {&invoice, 1}, invoice.email, "附件:" + invoice.pdf_name(), sink);
}

QString waiting_mails_line(const ProgramFolder& folder)
{
    InvoiceLog log(folder.database());
    const QSet<QString> uncertain = log.uncertain_mails();
    qsizetype waiting = 0;
    qsizetype unknown = 0;
    for (const LoggedInvoice& invoice : log.pending_invoices()) {
        if (QFileInfo::exists(folder.path(invoice.pdf_path())))
            ++(uncertain.contains(invoice.fpqqlsh) ? unknown : waiting);
    }
    // A mail that may have arrived is not one to send again unasked.
    QString lines = waiting ? fill("\n{}张已下载的发票尚未发送邮件，请点击“自动发邮件”发送。", waiting) : QString();
    if (unknown)
        lines +=
            fill("\n{}张发票的邮件发送结果未知，可能已送达：请先向购方核实，再决定是否用“自动发邮件”重发。", unknown);
    return lines;
}

WorkerMessage send_invoice_email(const MailContext& context, std::span<const LoggedInvoice> invoice_list,
                                 const QString& email, MessageSink& sink)
{
    return guarded_job("send_invoice_email error:traceback:\n{trace}", [&] {
        sink.notice("开始发送邮件");
        InvoiceLog log(context.folder.database());
        // A PDF that has gone missing is attached all the same: the mail must fail rather than go out without it.
        for (const LoggedInvoice& invoice : invoice_list)
            check_pdf(context, invoice, sink);
        send_pdfs(context, log, invoice_list, email, fill("附件数:{}", invoice_list.size()), sink);
        return WorkerMessage{.text = "发送单个邮件已完成。"};
    });
}

WorkerMessage auto_send_invoice_email(const MailContext& context, std::span<const LoggedInvoice> invoice_list,
                                      MessageSink& sink)
{
    return guarded_job("auto_send_invoice_email error:traceback:\n{trace}", [&] {
        sink.notice("准备发送邮件");
        InvoiceLog log(context.folder.database());
        for (const LoggedInvoice& invoice : invoice_list) {
            if (sink.stop_requested())
                break;
            if (log.pending_address(invoice.fpqqlsh))
                mail_to_buyer(context, log, invoice, sink);
        }
        return WorkerMessage{.text = "发送剩余邮件已完成。"};
    });
}

} // namespace teskar
