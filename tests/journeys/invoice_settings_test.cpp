/*
 * Drives the settings page in the real window and checks what it keeps, refuses and sends. The
 * fixture starts the program and opens the page, so a test begins on it. Tests type values, leave
 * the page or restart, then compare the fields, the message boxes and the stored rows. Some write
 * to the database behind the window to make states that typing cannot produce.
 */
#include "base/files.h"
#include "journeys/journey.h"
#include "support/mail_server.h"

#include <chrono>

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class InvoiceSettingsJourney : public Journey {
protected:
    InvoiceSettingsJourney()
    {
        start();
        open(Page::invoice_settings);
    }

    // Joins the seven line edits and the mail text with '|', so that one comparison covers them
    // all; an empty field shows as two neighbouring bars.
    QString fields()
    {
        QStringList texts;
        for (const QLineEdit* field : {ui().lineEdit_13, ui().lineEdit_11, ui().lineEdit_9, ui().lineEdit_4,
                                       ui().lineEdit_5, ui().lineEdit_6, ui().lineEdit_7})
            texts << field->text();
        return texts.join('|') + '|' + ui().plainTextEdit->toPlainText();
    }

    // The values show what is tidied on the way: blanks around "shop" and "abc123" go and "０587"
    // comes back as 587, but the blank before "smtp-secret" stays, as does the emptied last field.
    void fill_in_and_leave()
    {
        type(ui().lineEdit_13, " shop ");
        type(ui().lineEdit_11, " abc123 ");
        // Typing an address at this provider fills in server and port, so those two must be typed
        // after it.
        type(ui().lineEdit_9, "shop@163.com");
        type(ui().lineEdit_4, "mail.example.com");
        type(ui().lineEdit_5, "０587");
        type(ui().lineEdit_6, " smtp-secret");
        type(ui().lineEdit_7, "");
        open(Page::main);
    }
};

TEST_F(InvoiceSettingsJourney, ComesBackAsLeftWithThePasswordsEnciphered)
{
    EXPECT_EQ(fields(), "||||||电子发票|电子发票，详见附件。");
    // The mailbox has to be stored even when its row is gone. The mail text is not typed, yet its
    // default returns.
    folder.open().run("DELETE FROM email_config");
    fill_in_and_leave();
    restart();

    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_EQ(fields(), "shop|abc123|shop@163.com|mail.example.com|587| smtp-secret||电子发票，详见附件。");
    const QByteArray database = read_bytes(folder.database());
    EXPECT_FALSE(database.contains("abc123") || database.contains("smtp-secret"));
}

TEST_F(InvoiceSettingsJourney, LosesOnlyAPasswordThatDoesNotDecipher)
{
    fill_in_and_leave();
    // Affects one password: the user name beside it and the mailbox password in the other table
    // still come back.
    folder.open().run("UPDATE invoice_config SET password='not ciphered'");
    restart();

    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(fields(), "shop||shop@163.com|mail.example.com|587| smtp-secret||电子发票，详见附件。");
}

TEST_F(InvoiceSettingsJourney, ShowsTheAccountEvenIfTheMailboxCannotBeRead)
{
    fill_in_and_leave();
    folder.open().run("DROP TABLE email_config");
    restart();

    EXPECT_THAT(messages(), ElementsAre(Holds("email_config")));
    EXPECT_EQ(fields(), "shop|abc123|||||电子发票|电子发票，详见附件。");
}

TEST_F(InvoiceSettingsJourney, KeepsTheAccountWhenTheMailboxIsRefused)
{
    const struct {
        const char* sender;
        const char* port;
        const char* message;
    } cases[] = {{"shop＠example.com", "x", "请填写有效的邮箱。"},
                 {"", " 465", "smtp端口号请填写数字"},
                 {"a@b", "80", "请填写有效的端口号：25,465,587,2525"}};
    type(ui().lineEdit_13, "shop");
    // Both buttons must give the same refusal. The first case has two faults and names the
    // address, so that is checked before the port. An empty sender passes, a blank before 465 does
    // not.
    for (const auto& [sender, port, message] : cases) {
        type(ui().lineEdit_9, sender);
        type(ui().lineEdit_5, port);
        click(ui().pushButton_39);
        click(ui().pushButton_38);
        EXPECT_THAT(messages(), ElementsAre(message, message));
    }
    // Each table holds one row, so the join gives one: the user name was stored, sender and port
    // were not.
    EXPECT_THAT(folder.rows("SELECT username,sender,smtp_port FROM invoice_config,email_config"),
                ElementsAre("shop||"));
}

TEST_F(InvoiceSettingsJourney, FillsInTheServerOfAKnownProvider)
{
    // The upper-case address comes first, while server and port are still empty, and must leave
    // them so. An address that holds both providers gets the server of the later one.
    for (const auto& [sender, server] :
         {std::pair("a@QQ.com", "|"), {"a@qq.com", "smtp.qq.com|465"}, {"a@qq.com@163.com.cn", "smtp.163.com|465"}}) {
        type(ui().lineEdit_9, sender);
        EXPECT_EQ(ui().lineEdit_4->text() + '|' + ui().lineEdit_5->text(), server);
    }
}

TEST_F(InvoiceSettingsJourney, SendsATestMailToTheSender)
{
    const MailServer server;
    const auto test_with = [this](const QString& password) {
        type(ui().lineEdit_6, password);
        click(ui().pushButton_38);
        wait_for_job();
        return messages();
    };
    type(ui().lineEdit_9, "shop@example.com");
    type(ui().lineEdit_4, MailServer::host);
    type(ui().lineEdit_5, "587");

    EXPECT_THAT(test_with(""), ElementsAre("请把邮件参数填写完整。"));
    EXPECT_THAT(test_with("wrong"), ElementsAre("【注意】发件箱自测失败。请检查设置 发件箱配置。"));
    EXPECT_THAT(test_with(MailServer::password), ElementsAre("发件箱测试成功。"));
    // One recipient after three attempts: the empty and the wrong password delivered nothing.
    EXPECT_THAT(server.recipients(), ElementsAre("shop@example.com"));
    EXPECT_EQ(server.mails().at(0).body, "电子发票，详见附件。测试邮件无附件。");
}

TEST_F(InvoiceSettingsJourney, TheTestMailWaitsForTheVerdictNoLongerThanForAnyOtherAnswer)
{
    // It weighs each mail for half a minute, while the window waits.
    const MailServer server("weighs");
    type(ui().lineEdit_9, "shop@example.com");
    type(ui().lineEdit_4, MailServer::host);
    type(ui().lineEdit_5, "465");
    type(ui().lineEdit_6, MailServer::password);

    const auto began = std::chrono::steady_clock::now();
    click(ui().pushButton_38);
    // The window goes on meanwhile.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
    EXPECT_THAT(messages(), IsEmpty());
    wait_for_job();
    const auto waited = std::chrono::steady_clock::now() - began;
    // The mail may well have arrived: the server was slow, not the settings wrong.
    EXPECT_THAT(messages(), ElementsAre("测试邮件已交给邮件服务器，但服务器没有及时答复，无法确认发送结果。\n"
                                        "请查看发件箱是否收到了测试邮件：收到了，说明发件箱设置正确。"));
    // Both limits lie below the server's half minute, so the window gave up by itself and did not
    // get a late verdict.
    EXPECT_GE(waited, std::chrono::seconds(10));
    EXPECT_LT(waited, std::chrono::seconds(20));
    EXPECT_EQ(server.mails().size(), 1);
}

} // namespace
} // namespace teskar::test
