#include "base/files.h"
#include "journeys/journey.h"
#include "support/invoice_request.h"
#include "support/invoicing_software.h"
#include "support/mail_server.h"
#include "support/pdf_services.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto closing_report = "下载最近pdf和发送邮件已完成。";
constexpr auto no_mailbox = "发件箱未配置。无法发送邮件。\n请进入“电票设置”，设置：发件箱和邮件内容。";

class IssuingJourney : public Journey {
protected:
    IssuingJourney() { start(); }

    void set_account()
    {
        open(Page::invoice_settings);
        type(ui().lineEdit_13, "shop");
        type(ui().lineEdit_11, "abc123");
        open(Page::invoices);
    }

    void set_mailbox()
    {
        open(Page::invoice_settings);
        type(ui().lineEdit_9, "shop@example.com");
        type(ui().lineEdit_4, MailServer::host);
        type(ui().lineEdit_5, "465");
        type(ui().lineEdit_6, MailServer::password);
        open(Page::invoices);
    }

    /// The boxes that a button leads to, its job's included.
    QStringList command(QPushButton* button)
    {
        click(button);
        wait_for_job();
        return messages();
    }

    MailServer server;
    PdfServices services{installation};
    InvoicingSoftware software{folder};
};

TEST_F(IssuingJourney, SaysWhatIsMissingAndReportsAStopBeforeClosing)
{
    open(Page::invoices);
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre("电票接口账号未配置。请进入“电票设置”，设置：电票接口。"));
    EXPECT_THAT(command(ui().pushButton_40), ElementsAre(no_mailbox));
    set_account();
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre(no_mailbox, Holds("无最近开具的文件。\n1.")));

    InvoiceRequest{.email = "buyer@example.com"}.generate(folder);
    software.issue_waiting();
    services.answer("service", "00000001", 500, "<b>忙</b>");
    click(ui().pushButton_37);
    wait_until([this] { return dialogs.shown().back().text == closing_report; });
    EXPECT_THAT(messages(), ElementsAre(no_mailbox, "【操作中断】从接口获取发票pdf错误。<b>忙</b>", closing_report));

    // Without a mailbox the PDF is still fetched, and its mail stays pending.
    services.answer_well("service", "00000001");
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre(no_mailbox, closing_report));
    set_mailbox();
    EXPECT_THAT(command(ui().pushButton_40), ElementsAre("发送剩余邮件已完成。"));
    EXPECT_THAT(command(ui().pushButton_40), ElementsAre("不存在已下载，未发送邮件的发票。"));
    EXPECT_THAT(server.recipients(), ElementsAre("buyer@example.com"));
}

TEST_F(IssuingJourney, DownloadsALostPdfAgainWithoutASecondMail)
{
    set_account();
    set_mailbox();
    InvoiceRequest{.djh = "1234567", .email = "buyer@example.com"}.generate(folder);
    InvoiceRequest{.djh = "12345678"}.generate(folder);
    software.issue_waiting();
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre(closing_report));

    click(ui().pushButton_4);
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre("未选中任何行。"));
    click(ui().pushButton_31);
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre("不支持多行，请选择1行。"));
    click(ui().pushButton_36);
    click_cell(ui().invoice_tableView, 1, 1);
    const QString pdf = "电子发票文件/044001900111_00000001_远山商贸.pdf";
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre("下载失败。\n原因：发票pdf文件已存在，不需要下载。\n" + pdf));

    remove_file(folder.path(pdf));
    const QString waiting = folder.put("回写文件/sub/other.XML", "");
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre(Holds("存在未下载的其他发票")));
    remove_file(waiting);
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre(closing_report));
    EXPECT_EQ(read_bytes(folder.path(pdf)), PdfServices::pdf_of("00000001"));
    EXPECT_EQ(server.mails().size(), 1);
}

TEST_F(IssuingJourney, MailsTheSelectedInvoicesToATypedAddress)
{
    const QString older =
        InvoiceRequest{.djh = "1", .email = "older@example.com"}.log_as_downloaded(folder, "00000001");
    const QString newer =
        InvoiceRequest{.djh = "2", .email = "newer@example.com"}.log_as_downloaded(folder, "00000002");
    set_mailbox();
    click(ui().pushButton_4);
    click(ui().pushButton_31);
    const auto send_to = [this](const QString& address) {
        dialogs.answer_text(address);
        return command(ui().pushButton_18);
    };

    EXPECT_THAT(send_to(""), IsEmpty());
    EXPECT_EQ(dialogs.shown().back().initial, "older@example.com");
    EXPECT_THAT(send_to("li+ap@example.com"), ElementsAre("输入邮箱错误，请重新填写。"));
    EXPECT_THAT(send_to("boss@example.com"), ElementsAre("发送单个邮件已完成。"));
    EXPECT_EQ(ui().invoice_textBrowser->toPlainText(), "开始发送邮件\n收件人:boss@example.com,附件数:2。发送成功。\n");
    EXPECT_THAT(server.mails().at(0).attachment_names, ElementsAre(newer, older));

    remove_file(folder.path("电子发票文件/" + older));
    EXPECT_THAT(send_to("boss@example.com"), ElementsAre("发票pdf文件不存在电子发票文件/" + older));
}

} // namespace
} // namespace teskar::test
