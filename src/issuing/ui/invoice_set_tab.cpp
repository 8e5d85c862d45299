#include "issuing/ui/invoice_set_tab.h"

#include "base/cipher.h"
#include "ui_main_window.h"

namespace teskar {
namespace {

constexpr auto test_mail_unanswered_text = "测试邮件已交给邮件服务器，但服务器没有及时答复，无法确认发送结果。\n"
                                           "请查看发件箱是否收到了测试邮件：收到了，说明发件箱设置正确。";

} // namespace

InvoiceSetTab::InvoiceSetTab(Ui_MainWindow& ui, Host& host) : ui_(ui), host_(host)
{
    host_.guarded("{}", [this] { invoice_set_tab_init(); });
    host_.on_click(ui_.pushButton_38, "{trace}", &InvoiceSetTab::send_test_email, this);
    connect(ui_.pushButton_39, &QPushButton::clicked, this, &InvoiceSetTab::save_invoice_set);
}

InvoiceAccount InvoiceSetTab::account() const
{
    return {.username = ui_.lineEdit_13->text(), .password = ui_.lineEdit_11->text()};
}

MailSettings InvoiceSetTab::mail() const
{
    return {.sender = ui_.lineEdit_9->text(),
            .smtp_server = ui_.lineEdit_4->text(),
            .smtp_port = ui_.lineEdit_5->text(),
            .client_password = ui_.lineEdit_6->text(),
            .subject = ui_.lineEdit_7->text(),
            .message_body = ui_.plainTextEdit->toPlainText()};
}

void InvoiceSetTab::invoice_set_tab_init()
{
    Database db(host_.folder().database());
    const InvoiceAccount account = read_account_row(db);
    ui_.lineEdit_13->setText(account.username);
    show_password(*ui_.lineEdit_11, account.password);

    const MailSettings mail = read_mail_row(db);
    ui_.lineEdit_9->setText(mail.sender);
    ui_.lineEdit_4->setText(mail.smtp_server);
    ui_.lineEdit_5->setText(mail.smtp_port);
    show_password(*ui_.lineEdit_6, mail.client_password);
    ui_.lineEdit_7->setText(mail.subject);
    ui_.plainTextEdit->setPlainText(mail.message_body);

    // Only now, or a preset would replace the server that the user has stored.
    connect(ui_.lineEdit_9, &QLineEdit::textChanged, this, &InvoiceSetTab::auto_set_email);
}

// A password from an installation with another key must not end the load: leaving the page stores every field.
void InvoiceSetTab::show_password(QLineEdit& field, const QString& stored)
{
    host_.guarded("{}", [&] { field.setText(EncryptData(host_.installation().cipher_key).from_stored(stored)); });
}

bool InvoiceSetTab::save_invoice_set()
{
    bool refused = false;
    host_.guarded("{}", [&] {
        Database db(host_.folder().database());
        // The account is kept even when the mail settings are refused.
        save_invoice_account(db, account(), host_.installation().cipher_key);
        try {
            save_mail_settings(db, mail(), host_.installation().cipher_key);
        } catch (const Refusal&) {
            refused = true;
            throw;
        }
    });
    return !refused;
}

void InvoiceSetTab::auto_set_email()
{
    if (const auto server = preset_smtp_server(ui_.lineEdit_9->text(), host_.installation())) {
        ui_.lineEdit_4->setText(*server);
        ui_.lineEdit_5->setText(preset_smtp_port);
    }
}

void InvoiceSetTab::send_test_email()
{
    if (!save_invoice_set())
        return;
    MailSettings test = mail();
    if (!test.complete())
        throw Refusal("请把邮件参数填写完整。");
    test.require_numeric_port();
    test.message_body += "测试邮件无附件。";

    // The user waits for the answer, so the server has no more time to weigh the mail than for any other answer.
    const auto job = [test, folder = host_.folder()](MessageSink& sink) {
        return guarded_job("{trace}", [&] {
            const MailResult result =
                send_email(test, test.sender, folder, {},
                           {.prompt_verdict = true, .stop_requested = [&] { return sink.stop_requested(); }});
            return WorkerMessage{.text = result.sent        ? "发件箱测试成功。"
                                         : result.uncertain ? test_mail_unanswered_text
                                                            : "【注意】发件箱自测失败。请检查设置 发件箱配置。"};
        });
    };
    // It touches no database, so it may run while a job is mailing.
    host_.test_mail_slot().start(WorkerJob::test_email, job, this, [this](const WorkerMessage& msg) {
        if (msg.is_final())
            host_.msgbox(msg.text);
    });
}

} // namespace teskar
