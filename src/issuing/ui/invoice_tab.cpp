#include "issuing/ui/invoice_tab.h"

#include "issuing/auto_invoice.h"
#include "issuing/exchange.h"
#include "ui_main_window.h"
#include "widgets/message_box.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QScopeGuard>

namespace teskar {
namespace {

constexpr auto no_mailbox_text = "发件箱未配置。无法发送邮件。\n请进入“电票设置”，设置：发件箱和邮件内容。";
constexpr auto nothing_issued_text = "无最近开具的文件。\n"
                                     "1.以前开的，请使用查询功能，选中某行，发送邮件。\n"
                                     "2.使用批量导入开具，需要设置3个文件夹：\n"
                                     "导入文件夹：导入文件\n"
                                     "备份文件夹：备份文件\n"
                                     "回写文件/结果文件：回写文件\n"
                                     "等待批量导入开具完成后，再使用此功能。";

} // namespace

InvoiceTab::InvoiceTab(Ui_MainWindow& ui, Host& host, const InvoiceSetTab& settings_page,
                       std::function<bool()> batch_at_work)
    : host_(host), settings_page_(settings_page), batch_at_work_(std::move(batch_at_work)), list_(ui, host),
      progress_(*ui.invoice_textBrowser)
{
    host_.on_click(ui.pushButton_37, "{}", &InvoiceTab::auto_invoice, this);
    host_.on_click(ui.pushButton_7, "{}", &InvoiceTab::download_invoice, this);
    host_.on_click(ui.pushButton_18, "{}", &InvoiceTab::send_invoice_email, this);
    host_.on_click(ui.pushButton_40, "{}", &InvoiceTab::auto_send_invoice_email, this);
}

void InvoiceTab::auto_invoice()
{
    start_auto_invoice(nullptr);
}

void InvoiceTab::start_auto_invoice(JobsLock lock)
{
    const InvoiceAccount account = settings_page_.account();
    const PdfLogin login = make_pdf_login(account.username, account.password, host_.installation());
    MailContext context = mail_context();
    // Only a warning: the PDFs are wanted even if they cannot be mailed.
    if (!context.mail.complete())
        host_.msgbox(no_mailbox_text);

    make_exchange_folders(host_.folder());
    if (!requests_are_waiting(host_.folder()))
        throw Refusal(nothing_issued_text + waiting_mails_line(host_.folder()));
    refuse_during_batch();
    if (!lock)
        lock = take_jobs_lock();
    if (context.mail.complete())
        context.resend_uncertain = ask_to_resend(uncertain_mails_of_results(host_.folder()));
    start(WorkerJob::auto_invoice, std::move(lock),
          [context, installation = host_.installation(), login](MessageSink& sink) {
              return teskar::auto_invoice(context, installation, login, sink);
          });
}

void InvoiceTab::download_invoice()
{
    const std::vector<LoggedInvoice> selected = list_.selected_invoices();
    if (selected.size() > 1)
        throw Refusal("不支持多行，请选择1行。");
    refuse_during_batch();
    JobsLock lock = take_jobs_lock();
    const LoggedInvoice& invoice = selected.front();
    requeue_invoice(host_.folder(), invoice.fpqqlsh, invoice.invoice_number, invoice.pdf_path());
    start_auto_invoice(std::move(lock));
}

void InvoiceTab::send_invoice_email()
{
    MailContext context = complete_mail_context();
    const std::vector<LoggedInvoice> invoice_list = list_.selected_invoices();
    const std::optional<QString> email = ask_for_address(invoice_list.back().email);
    if (!email)
        return;
    for (const LoggedInvoice& invoice : invoice_list) {
        if (!QFileInfo::exists(host_.folder().path(invoice.pdf_path())))
            throw Refusal(missing_pdf_text + invoice.pdf_path());
    }
    JobsLock lock = take_jobs_lock();
    context.resend_uncertain = ask_to_resend(uncertain_mails_among(host_.folder(), invoice_list));
    start(WorkerJob::send_invoice_email, std::move(lock),
          [=](MessageSink& sink) { return teskar::send_invoice_email(context, invoice_list, *email, sink); });
}

void InvoiceTab::auto_send_invoice_email()
{
    MailContext context = complete_mail_context();
    const std::vector<LoggedInvoice> invoice_list = InvoiceLog(host_.folder().database()).pending_invoices();
    if (invoice_list.empty())
        throw Refusal("不存在已下载，未发送邮件的发票。");
    JobsLock lock = take_jobs_lock();
    context.resend_uncertain = ask_to_resend(uncertain_mails_among(host_.folder(), invoice_list));
    start(WorkerJob::auto_send_invoice_email, std::move(lock),
          [=](MessageSink& sink) { return teskar::auto_send_invoice_email(context, invoice_list, sink); });
}

MailContext InvoiceTab::mail_context() const
{
    return {.folder = host_.folder(), .clock = host_.clock(), .mail = settings_page_.mail()};
}

MailContext InvoiceTab::complete_mail_context() const
{
    MailContext context = mail_context();
    if (!context.mail.complete())
        throw Refusal(no_mailbox_text);
    context.mail.require_numeric_port();
    return context;
}

std::optional<QString> InvoiceTab::ask_for_address(const QString& prefill) const
{
    const QString email =
        QInputDialog::getText(host_.widget(), "发送单个邮件", "发送此发票文件到电子邮箱：", QLineEdit::Normal, prefill);
    if (email.isEmpty())
        return std::nullopt;
    if (!looks_like_address(email))
        throw Refusal("输入邮箱错误，请重新填写。");
    return email;
}

QSet<QString> InvoiceTab::ask_to_resend(std::span<const LoggedInvoice> uncertain) const
{
    QSet<QString> resend;
    if (!uncertain.empty() && confirm_despite_warning(host_.widget(), "提示：", resend_question(uncertain))) {
        for (const LoggedInvoice& invoice : uncertain)
            resend.insert(invoice.fpqqlsh);
    }
    return resend;
}

void InvoiceTab::refuse_during_batch() const
{
    if (batch_at_work_())
        throw Refusal(busy_text);
}

InvoiceTab::JobsLock InvoiceTab::take_jobs_lock() const
{
    host_.jobs().require_idle();
    JobsLock lock = JobLock::take(host_.folder(), JobLock::Work::invoice_jobs);
    if (!lock)
        throw Refusal(busy_text);
    return lock;
}

void InvoiceTab::start(WorkerJob kind, JobsLock lock, Job job)
{
    host_.jobs().start(
        kind,
        [lock = std::move(lock), job = std::move(job)](MessageSink& sink) {
            const auto release = qScopeGuard([&] { lock->release(); });
            return job(sink);
        },
        this, [this](const WorkerMessage& msg) { show_invoice_log(msg); });
}

void InvoiceTab::show_invoice_log(const WorkerMessage& msg)
{
    if (msg.code == WorkerMessage::Code::notice) {
        progress_.add_line(msg.text);
    } else {
        progress_.flush();
        host_.msgbox(msg.text);
    }
}

} // namespace teskar
