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

/// "发送失败" and the reason, for the progress line and the mail log, where the accountant reads it.
QString failure_words(const MailResult& result)
{
    QString reason = result.tip;
    if (reason.endsWith("。"))
        reason.chop(1);
    return "发送失败：" + reason;
}

// Short, so that a stop is heard at once; a write that waits for no lock costs next to nothing.
constexpr std::chrono::milliseconds record_retry{200};

QString invoice_numbers(std::span<const LoggedInvoice> invoices)
{
    QStringList numbers;
    for (const LoggedInvoice& invoice : invoices)
        numbers << invoice.invoice_number;
    return numbers.join("、");
}

/// Stores what `record` stores on a connection that waits for no lock, trying again while another connection keeps
/// the database locked, for `wait` at most by the job's clock, and no longer once the job is asked to stop. Then the
/// last DatabaseLocked reaches the caller. `on_lock` is called when the first try meets a lock.
void record_waiting_out_locks(const MailContext& context, std::chrono::milliseconds wait, MessageSink& sink,
                              const std::function<void(InvoiceLog&)>& record, const std::function<void()>& on_lock = {})
{
    InvoiceLog recorder(context.folder.database());
    // Every attempt fails at once under a lock, so that the clock alone measures the wait.
    recorder.set_lock_wait(std::chrono::milliseconds(0));
    const QDateTime began = context.clock.now();
    for (bool told = false;; told = true) {
        try {
            return record(recorder);
        } catch (const DatabaseLocked&) {
            if (!told && on_lock)
                on_lock();
            if (sink.stop_requested() || began.msecsTo(context.clock.now()) >= wait.count())
                throw;
            context.clock.pause(record_retry);
        }
    }
}

/// Stores the result of a mail that the server may have taken. Another connection that keeps the database locked is
/// waited for as long as the context allows, or until the job is asked to stop; then the job stops with a message
/// that says what became of the mail, since the stored state still says that it may have arrived.
void record_handed_over_mail(const MailContext& context, std::span<const LoggedInvoice> invoices, const QString& email,
                             const MailResult& result, MessageSink& sink)
{
    try {
        record_waiting_out_locks(
            context, context.record_wait, sink,
            [&](InvoiceLog& recorder) { recorder.record_mail(invoices, result, email); },
            [&] { sink.notice(fill("{}，等待记录邮件发送结果……", held_database_words)); });
    } catch (const DatabaseLocked& locked) {
        const QString numbers = invoice_numbers(invoices);
        if (result.sent) {
            throw Refusal(fill("发票{}的邮件已发送至{}，但发送结果未能记入数据库：{}\n请勿再次发送此发票的邮件。",
                               numbers, email, locked.text()));
        }
        throw Refusal(fill("发票{}发送至{}的邮件：{}，但这一结果未能记入数据库：{}\n它仍记为“{}”。", numbers, email,
                           result.tip, locked.text(), mail_uncertain_text));
    }
}

/// Marks the mail as of unknown fate just before its end goes out. Another connection's lock is waited for as long as
/// any write waits for one, but no longer once the job is asked to stop: the end of the mail then does not go out, and
/// the invoices stay as they were.
void mark_before_end(const MailContext& context, std::span<const LoggedInvoice> invoices, const QString& email,
                     const MailResult& unknown, MessageSink& sink)
{
    try {
        record_waiting_out_locks(context, lock_wait, sink,
                                 [&](InvoiceLog& recorder) { recorder.record_mail(invoices, unknown, email); });
    } catch (const DatabaseLocked& locked) {
        if (!sink.stop_requested())
            throw;
        throw Refusal(
            fill("发票{}的邮件没有发出：{}，发送已停止。", invoice_numbers(invoices), held_database_text(locked)));
    }
}

/// Sends one mail with the PDFs of the invoices, and returns its result. `attached` is how the result line describes
/// them.
MailResult send_pdfs(const MailContext& context, InvoiceLog& log, std::span<const LoggedInvoice> invoices,
                     const QString& email, const QString& attached, MessageSink& sink)
{
    QStringList paths;
    for (const LoggedInvoice& invoice : invoices)
        paths << invoice.pdf_path();
    bool handed_over = false;
    const auto settle = [&](const MailResult& result) {
        const QString line = fill("收件人:{},{}。{}。", email, attached,
                                  result.sent        ? "发送成功"
                                  : result.uncertain ? mail_uncertain_text
                                                     : failure_words(result));
        sink.notice(line);
        // The line bears the time of the answer, and goes before the record, which may wait long for a lock and be cut
        // short by a kill. A failure of the log is told only once the result is stored, and not at all if the record
        // fails too: the stored result is what prevents a second mail, so the log must not keep it from being written.
        std::exception_ptr unlogged;
        try {
            write_log(context.folder, send_email_log_file, line, context.clock.now());
        } catch (const Error&) {
            unlogged = std::current_exception();
        }
        if (handed_over)
            record_handed_over_mail(context, invoices, email, result, sink);
        else
            log.record_mail(invoices, result, email);
        if (unlogged)
            std::rethrow_exception(unlogged);
    };
    const auto before_end = [&](const MailResult& unknown) {
        mark_before_end(context, invoices, email, unknown, sink);
        handed_over = true;
    };
    return send_email(
        context.mail, email, context.folder, paths,
        {.before_end = before_end, .settle = settle, .stop_requested = [&] { return sink.stop_requested(); }});
}

} // namespace

void mail_to_buyer(const MailContext& context, InvoiceLog& log, const LoggedInvoice& invoice, MessageSink& sink)
{
    const QString attached = "附件:" + invoice.pdf_name();
    // What may have reached the buyer goes again only on the user's word.
    if (log.mail_is_uncertain(invoice.fpqqlsh) && !context.resend_uncertain.contains(invoice.fpqqlsh))
        return sink.notice(fill("收件人:{},{}。{}，未再次发送。", invoice.email, attached, mail_uncertain_text));
    if (check_pdf(context, invoice, sink))
        send_pdfs(context, log, {&invoice, 1}, invoice.email, attached, sink);
}

std::vector<LoggedInvoice> uncertain_mails_among(const ProgramFolder& folder, std::span<const LoggedInvoice> invoices)
{
    const QHash<QString, QString> uncertain = InvoiceLog(folder.database()).uncertain_mails();
    std::vector<LoggedInvoice> found;
    for (LoggedInvoice invoice : invoices) {
        if (const auto recipient = uncertain.constFind(invoice.fpqqlsh); recipient != uncertain.cend()) {
            invoice.email = *recipient;
            found.push_back(std::move(invoice));
        }
    }
    return found;
}

QString locked_database_text(const DatabaseLocked& locked)
{
    return fill(
        "{}，等待5秒后仍未释放，任务已停止：正在处理的发票没有发出邮件，它的发送记录不变（未发送的仍为未发送），"
        "之前的结果都已记下。"
        "请关闭占用数据库的程序后再试。",
        held_database_text(locked));
}

QString resend_question(std::span<const LoggedInvoice> uncertain)
{
    constexpr std::size_t named = 5;
    QString question = fill("{}张发票的邮件发送结果未知，可能已送达购方", uncertain.size());
    if (uncertain.size() <= named) {
        question += "：";
        for (const LoggedInvoice& invoice : uncertain)
            question += fill("\n发票{} {} {}", invoice.invoice_number, invoice.buyer_name, invoice.email);
    } else {
        question += "。";
    }
    return question + "\n\n是否再次发送这些发票的邮件？请先向购方核实。\n"
                      "是：再次发送。\n否：不发送这些发票的邮件，只发送其他发票的邮件。";
}

namespace {

/// The downloaded invoices that still wait for their mail, by what keeps it.
struct WaitingMails {
    qsizetype waiting = 0;
    qsizetype unknown = 0;
    qsizetype unusable = 0; ///< whose buyer's address no mail may go to

    explicit WaitingMails(const ProgramFolder& folder)
    {
        InvoiceLog log(folder.database());
        const QHash<QString, QString> uncertain = log.uncertain_mails();
        for (const LoggedInvoice& invoice : log.pending_invoices()) {
            if (QFileInfo::exists(folder.path(invoice.pdf_path())))
                ++(uncertain.contains(invoice.fpqqlsh) ? unknown : address_fault(invoice.email) ? unusable : waiting);
        }
    }

    /// Where the address is mended: 自动发邮件 would only refuse it again.
    QString unusable_line() const
    {
        return unusable
                   ? fill("\n{}张发票的购方邮箱地址无法使用，邮件没有发送，原因见“发送提示”列：请在“电票下载发送”页"
                          "查询并选中这些发票，点击“发送邮件”，填写正确的邮箱地址发送。",
                          unusable)
                   : QString();
    }
};

} // namespace

QString waiting_mails_line(const ProgramFolder& folder)
{
    const WaitingMails mails(folder);
    // A mail that may have arrived is not one to send again unasked.
    QString lines =
        mails.waiting ? fill("\n{}张已下载的发票尚未发送邮件，请点击“自动发邮件”发送。", mails.waiting) : QString();
    if (mails.unknown)
        lines += fill("\n{}张发票的邮件发送结果未知，可能已送达：请先向购方核实，再决定是否用“自动发邮件”重发。",
                      mails.unknown);
    return lines + mails.unusable_line();
}

WorkerMessage send_invoice_email(const MailContext& context, std::span<const LoggedInvoice> invoice_list,
                                 const QString& email, MessageSink& sink)
{
    const auto send_copy = [&] {
        sink.notice("开始发送邮件");
        InvoiceLog log(context.folder.database());
        std::vector<LoggedInvoice> carried;
        QStringList mailed;
        for (const LoggedInvoice& invoice : invoice_list) {
            // What may have reached somebody goes again only on the user's word.
            if (log.mail_is_uncertain(invoice.fpqqlsh) && !context.resend_uncertain.contains(invoice.fpqqlsh)) {
                sink.notice(fill("发票{}的上一封邮件{}，未再次发送。", invoice.invoice_number, mail_uncertain_text));
                continue;
            }
            if (log.is_mailed(invoice.fpqqlsh))
                mailed << invoice.invoice_number;
            carried.push_back(invoice);
        }
        if (carried.empty() && !invoice_list.empty())
            return WorkerMessage{.text = fill("没有发送邮件：所选发票的上一封邮件{}。", mail_uncertain_text)};
        // A PDF that has gone missing is attached all the same: the mail must fail rather than go out without it.
        for (const LoggedInvoice& invoice : carried)
            check_pdf(context, invoice, sink);
        const QString numbers = invoice_numbers(carried);
        const MailResult result =
            send_pdfs(context, log, carried, email, fill("附件数:{},发票:{}", carried.size(), numbers), sink);
        if (result.sent)
            return WorkerMessage{.text = "发送单个邮件已完成。"};
        QString closing =
            result.uncertain
                ? fill("发送单个邮件的结果未知：发至{}的邮件（发票{}）已交给邮件服务器，但服务器没有答复，可能已送达。"
                       "再次发送前，请先向收件人核实。",
                       email, numbers)
                : fill("发送单个邮件失败，邮件没有发出（收件人:{}，发票{}）：{}", email, numbers, result.tip);
        // A copy that did not go out takes nothing from the mail that reached the buyer.
        if (!mailed.isEmpty())
            closing += fill("\n发票{}此前已发送邮件，仍记为“{}”。", mailed.join("、"), mail_sent_text);
        return WorkerMessage{.text = closing};
    };
    return guarded_job("send_invoice_email error:traceback:\n{trace}", [&] {
        try {
            return send_copy();
        } catch (const DatabaseLocked& locked) {
            return WorkerMessage{.text = locked_database_text(locked)};
        }
    });
}

WorkerMessage auto_send_invoice_email(const MailContext& context, std::span<const LoggedInvoice> invoice_list,
                                      MessageSink& sink)
{
    return guarded_job("auto_send_invoice_email error:traceback:\n{trace}", [&] {
        sink.notice("准备发送邮件");
        try {
            InvoiceLog log(context.folder.database());
            for (const LoggedInvoice& invoice : invoice_list) {
                if (sink.stop_requested())
                    break;
                if (log.pending_address(invoice.fpqqlsh))
                    mail_to_buyer(context, log, invoice, sink);
            }
            return WorkerMessage{.text = "发送剩余邮件已完成。" + WaitingMails(context.folder).unusable_line()};
        } catch (const DatabaseLocked& locked) {
            return WorkerMessage{.text = locked_database_text(locked)};
        }
    });
}

} // namespace teskar
