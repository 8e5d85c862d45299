#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "batch/ui/piliang_falmo_qt.h"
#include "journeys/journey.h"
#include "support/invoice_request.h"
#include "support/invoicing_software.h"
#include "support/mail_server.h"
#include "support/pdf_services.h"
#include "support/sales_lists.h"

#include <chrono>

namespace teskar::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto closing_report = "下载最近pdf和发送邮件已完成。";
// Stops pushButton_40, but is merely the first box of pushButton_37, which goes on to fetch PDFs
// without a mailbox.
constexpr auto no_mailbox = "发件箱未配置。无法发送邮件。\n请进入“电票设置”，设置：发件箱和邮件内容。";

class IssuingJourney : public Journey {
protected:
    // The members declared below are built before this body runs, so the PDF services have already
    // been handed `installation` when the start reads it.
    IssuingJourney() { start(); }

    void set_account()
    {
        open(Page::invoice_settings);
        type(ui().lineEdit_13, "shop");
        type(ui().lineEdit_11, "abc123");
        open(Page::invoices);
    }

    // Like set_account, ends on the invoices page, where the commands are. The two are separate so
    // that a test can run with one of them missing.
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
        // Boxes that an earlier click left untaken would be returned here too, so a test that
        // compares the whole list must have taken those before.
        click(button);
        wait_for_job();
        return messages();
    }

    /// Imports a list of two documents, the first with an address, and writes their electronic requests.
    void generate_requests()
    {
        put_sample_catalogue(folder);
        rebuild_catalogue(folder);
        // The first document comes to 10 × 11.30 = 113.00, the amount that later stands in the
        // name of the renamed PDF. Its remark holds characters that XML reserves. The second has
        // no address, so it gets a PDF but no mail.
        put_full_list(folder, fill("单据号|购方名称|邮箱|备注|商品名称|商品编码|税率|数量|含税单价\n"
                                   "1|远山商贸|buyer@example.com|订单<1>&2|笔|{0}|0.13|10|11.30\n"
                                   "2|近水文具|||笔|{0}|0.13|3|10",
                                   pen_code));
        open(Page::main);
        set_checked(ui().is_agree_checkBox, true);
        choose(ui().kplx_comboBox, "电子");
        ui().xfmc_label->setText("青禾文具");
        folder.open().run("INSERT INTO khbm(gfmc,gfsh) VALUES('青禾文具','91110108MA01ABCD2X')");
        EXPECT_THAT(command(ui().read_data_pushButton), ElementsAre("数据读入成功。"));
        // The answer must be ready before the click that raises the question. The question counts
        // as a message as well, hence the look at the last one alone.
        dialogs.answer_button("是");
        EXPECT_THAT(command(ui().generate_xml_pushButton).back(), Holds("已生成xml文件"));
    }

    MailServer server;
    PdfServices services{installation};
    InvoicingSoftware software{folder};
};

struct PdfSource {
    const char* name;
    const char* check_code;
    QByteArray (*pdf_of)(const QString& invoice_number);
};

// GoogleTest finds this by its signature and prints the name instead of the bytes of the struct.
void PrintTo(const PdfSource& source, std::ostream* out)
{
    *out << source.name;
}

class ElectronicInvoices : public IssuingJourney, public testing::WithParamInterface<PdfSource> {};

TEST_P(ElectronicInvoices, GoFromTheListToTheBuyersMailbox)
{
    set_account();
    set_mailbox();
    generate_requests();
    // Must be set before the software issues, since the results are written then.
    software.check_code = GetParam().check_code;
    ASSERT_EQ(software.issue_waiting(), 2);
    // Noted before the command runs, because it moves the result files to 历史回写文件, where the same
    // names are expected below.
    const QStringList results = folder.names("回写文件");

    open(Page::invoices);
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre(closing_report));

    const QString name = "044001900111_00000001_远山商贸.pdf";
    const QByteArray pdf = GetParam().pdf_of("00000001");
    EXPECT_THAT(folder.names("电子发票文件"), ElementsAre(name, "044001900111_00000002_近水文具.pdf"));
    EXPECT_EQ(read_bytes(folder.path("电子发票文件/" + name)), pdf);
    EXPECT_EQ(read_bytes(folder.path("电子发票文件改名/远山商贸-113.00-20240102-00000001.pdf")), pdf);
    EXPECT_EQ(folder.names("历史回写文件"), results);
    EXPECT_EQ(folder.names("历史备份文件"), software.taken);
    EXPECT_THAT(folder.names("回写文件") + folder.names("备份文件"), IsEmpty());

    // Stops the test here if there is no mail, as front() on an empty list would be undefined.
    ASSERT_THAT(server.recipients(), ElementsAre("buyer@example.com"));
    const ReceivedMail mail = server.mails().front();
    EXPECT_EQ(mail.subject, "电子发票");
    EXPECT_THAT(mail.attachment_names, ElementsAre(name));
    EXPECT_THAT(mail.attachments, ElementsAre(pdf));

    const QString progress = ui().invoice_textBrowser->toPlainText();
    EXPECT_THAT(progress,
                Holds("准备发送邮件\n收件人:buyer@example.com,附件:" + name + "。发送成功。\n读取结果文件："));
    // The table stays empty until pushButton_4 loads it. It lists the newest invoice first, so the
    // first document is in the last row.
    EXPECT_THAT(row_texts(ui().invoice_tableView), IsEmpty());
    click(ui().pushButton_4);
    EXPECT_EQ(row_texts(ui().invoice_tableView).back(),
              "2401020304050000001|044001900111|00000001|20240102|远山商贸||青禾文具|buyer@example.com|1|邮件发送成功");
    screenshot(&window(), "invoices");

    // Gathers the places where a password could surface in plain text: the database, the mail log
    // and the progress shown to the user.
    const QByteArray kept =
        read_bytes(folder.database()) + read_bytes(folder.path("日志/邮件日志.txt")) + progress.toUtf8();
    EXPECT_FALSE(kept.contains("abc123") || kept.contains(MailServer::password));
}

// The check codes differ in length, twenty digits against eighteen, and with them the PDF that is
// expected. Nothing else differs, so the check code decides which service is asked.
INSTANTIATE_TEST_SUITE_P(Issuing, ElectronicInvoices,
                         testing::Values(PdfSource{"service", "12345678901234567890", &PdfServices::pdf_of},
                                         PdfSource{"cloud", "123456789012345678", &PdfServices::cloud_pdf_of}));

TEST_F(IssuingJourney, AnInvoiceThatTheBatchFiledBelowAnEarlierRefusalGoesToTheBuyersMailbox)
{
    set_account();
    set_mailbox();
    generate_requests();
    // Shows that the folder is not there yet, so that the loop below proves the batch window made
    // it.
    EXPECT_FALSE(QFileInfo::exists(folder.path("回写文件")));
    click(ui().batch_pushButton);
    PiliangFalmoQt* batch = nullptr;
    // Keeps the first batch window found among the application's top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets())
        batch = batch ? batch : qobject_cast<PiliangFalmoQt*>(widget);
    ASSERT_TRUE(batch);
    // The instructions name them before the first 开始.
    for (const char* dir : {"导入文件", "备份文件", "回写文件"})
        EXPECT_TRUE(QFileInfo(folder.path(dir)).isDir()) << dir;

    // The software refuses the first request at its offline limit, and adds its issued result below the refusal.
    software.appends = true;
    // The software works inside the batch's pauses, which fixes the order of events. At the first
    // pause nothing has been taken, so that request is refused; later `taken` is no longer empty
    // and the failure is cleared.
    clock.on_pause = [this](auto) {
        software.failure = software.taken.isEmpty() ? "离线开票时间超限" : "";
        software.issue_waiting();
    };
    click(batch->ui().pushButton2);
    click(batch->ui().pushButton);
    const auto log = [&] { return batch->ui().logBrowser->toPlainText(); };
    wait_until([&] { return log().endsWith("全部xml文件已经导入完成，请检查。\n"); });
    screenshot(batch, "batch_below_a_refusal");
    EXPECT_EQ(log().count("离线开票时间超限，等待5秒。"), 1);
    EXPECT_EQ(log().count("开票成功，开始下一个。"), 2);
    // value(0) yields an empty string if no name matches, so the test fails at the next check
    // instead of reading past the list.
    const QString first_result = "回写文件/" + folder.names("回写文件").filter("远山商贸").value(0);
    // Two entries in one file: the refusal, and below it the issued result that the download has
    // to pick out.
    EXPECT_EQ(read_bytes(folder.path(first_result)).count("<business"), 2) << first_result;
    click(batch->ui().pushButton1);
    EXPECT_TRUE(batch->close());

    open(Page::invoices);
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre(closing_report));
    EXPECT_THAT(folder.names("电子发票文件"),
                ElementsAre("044001900111_00000001_远山商贸.pdf", "044001900111_00000002_近水文具.pdf"));
    EXPECT_THAT(folder.names("回写文件") + folder.names("备份文件"), IsEmpty());
    ASSERT_THAT(server.recipients(), ElementsAre("buyer@example.com"));
    click(ui().pushButton_4);
    EXPECT_EQ(row_texts(ui().invoice_tableView).back(),
              "2401020304050000001|044001900111|00000001|20240102|远山商贸||青禾文具|buyer@example.com|1|邮件发送成功");
    screenshot(&window(), "invoices_below_a_refusal");
}

TEST_F(IssuingJourney, SaysWhatIsMissingAndReportsAStopBeforeClosing)
{
    open(Page::invoices);
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre("电票接口账号未配置。请进入“电票设置”，设置：电票接口。"));
    EXPECT_THAT(command(ui().pushButton_40), ElementsAre(no_mailbox));
    set_account();
    // With the account set, the missing mailbox no longer stops the command; it reports that there
    // is nothing to fetch.
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre(no_mailbox, Holds("无最近开具的文件。\n1.")));

    InvoiceRequest{.email = "buyer@example.com"}.generate(folder);
    software.issue_waiting();
    // The service's text is expected in the box with its markup unchanged. The failure must leave
    // the invoice to be fetched, as the next click does.
    services.answer("service", "00000001", 500, "<b>忙</b>");
    EXPECT_THAT(command(ui().pushButton_37),
                ElementsAre(no_mailbox, "【操作中断】从接口获取发票pdf错误。<b>忙</b>", closing_report));

    // Without a mailbox the PDF is still fetched, and its mail stays pending, as the user is told.
    services.answer_well("service", "00000001");
    const QString waiting = "\n1张已下载的发票尚未发送邮件，请点击“自动发邮件”发送。";
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre(no_mailbox, closing_report + waiting));
    // Nothing new is left to fetch, but the pending mail is still mentioned.
    EXPECT_THAT(command(ui().pushButton_37),
                ElementsAre(no_mailbox, AllOf(Holds("无最近开具的文件。\n1."), Holds(waiting))));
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
    // Has no address, so the mail count at the end concerns the first invoice alone.
    InvoiceRequest{.djh = "12345678"}.generate(folder);
    software.issue_waiting();
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre(closing_report));

    click(ui().pushButton_4);
    // The command takes exactly one row: it is tried with none, then with all, then with the
    // single row clicked below.
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre("未选中任何行。"));
    click(ui().pushButton_31);
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre("不支持多行，请选择1行。"));
    click(ui().pushButton_36);
    // Rows count from 0 with the newest on top, so row 1 is invoice 00000001.
    click_cell(ui().invoice_tableView, 1, 1);
    const QString pdf = "电子发票文件/044001900111_00000001_远山商贸.pdf";
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre("下载失败。\n原因：发票pdf文件已存在，不需要下载。\n" + pdf));

    remove_file(folder.path(pdf));
    // Even an empty file counts as a result still to be fetched, in a subfolder and with its
    // extension in capitals, and it blocks the repeated download.
    const QString waiting = folder.put("回写文件/sub/other.XML", "");
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre(Holds("存在未下载的其他发票")));
    remove_file(waiting);
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre(closing_report));
    EXPECT_EQ(read_bytes(folder.path(pdf)), PdfServices::pdf_of("00000001"));
    EXPECT_EQ(server.mails().size(), 1);
}

TEST_F(IssuingJourney, DownloadingAgainAsksBeforeAMailThatMayHaveArrivedGoesAgain)
{
    set_account();
    set_mailbox();
    InvoiceRequest{.email = "buyer@example.com"}.generate(folder);
    software.issue_waiting();
    {
        // While this server lives, mails go to it and not to the fixture's. It takes the mail but
        // gives no verdict, which leaves the fate unknown.
        const MailServer closing_at_the_dot("drops-at-data");
        EXPECT_THAT(command(ui().pushButton_37), ElementsAre(Holds(closing_report)));
    }
    const MailServer answering;
    const QString pdf = "电子发票文件/044001900111_00000001_远山商贸.pdf";
    remove_file(folder.path(pdf));
    click(ui().pushButton_4);
    click_cell(ui().invoice_tableView, 0, 1);
    dialogs.answer_button("否");

    EXPECT_THAT(
        command(ui().pushButton_7),
        ElementsAre(Holds("1张发票的邮件发送结果未知，可能已送达购方：\n发票00000001 远山商贸 buyer@example.com"),
                    Holds(closing_report)));
    EXPECT_EQ(read_bytes(folder.path(pdf)), PdfServices::pdf_of("00000001"));
    // Answering 否 holds back the mail, while the PDF has been fetched again all the same.
    EXPECT_THAT(answering.mails(), IsEmpty());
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
    // The address is queued first, because the click opens the input box. An empty one ends the
    // command without a message.
    const auto send_to = [this](const QString& address) {
        dialogs.answer_text(address);
        return command(ui().pushButton_18);
    };

    EXPECT_THAT(send_to(""), IsEmpty());
    // The box proposes the address of the older invoice, although the newer stands above it in the
    // table.
    EXPECT_EQ(dialogs.shown().back().initial, "older@example.com");
    EXPECT_THAT(send_to("li+ap@example.com"), ElementsAre("输入邮箱错误，请重新填写。"));
    EXPECT_THAT(send_to("boss@example.com"), ElementsAre("发送单个邮件已完成。"));
    // The whole progress text is compared, so the refused address must have left nothing in it.
    // Invoices and attachments are listed newest first.
    EXPECT_EQ(ui().invoice_textBrowser->toPlainText(),
              "开始发送邮件\n收件人:boss@example.com,附件数:2,发票:00000002、00000001。发送成功。\n");
    EXPECT_THAT(server.mails().at(0).attachment_names, ElementsAre(newer, older));

    // With one of the two PDFs gone, the command names the missing file and reports no mail.
    remove_file(folder.path("电子发票文件/" + older));
    EXPECT_THAT(send_to("boss@example.com"), ElementsAre("发票pdf文件不存在电子发票文件/" + older));
}

TEST_F(IssuingJourney, AMailThatMayHaveArrivedGoesAgainOnlyOnTheUsersWord)
{
    for (const char* djh : {"1", "2"}) {
        InvoiceRequest{.djh = djh, .email = fill("buyer{}@example.com", djh)}.log_as_downloaded(folder,
                                                                                                fill("0000000{}", djh));
    }
    set_mailbox();
    // Matches the question whatever number precedes 张, and pins the invoices named and their
    // order.
    const auto question_on = [](const QString& names) {
        return AllOf(Holds("张发票的邮件发送结果未知，可能已送达购方：" + names + "\n\n是否再次发送这些发票的邮件？"),
                     Holds("否：不发送这些发票的邮件，只发送其他发票的邮件。"));
    };
    const QString first = "\n发票00000001 远山商贸 buyer1@example.com";
    const QString second = "\n发票00000002 远山商贸 buyer2@example.com";
    {
        const MailServer closing_at_the_dot("drops-at-data");
        EXPECT_THAT(command(ui().pushButton_40), ElementsAre("发送剩余邮件已完成。"));
        EXPECT_EQ(closing_at_the_dot.mails().size(), 2);
    }
    // Logged after the dropped mails, so it is pending without doubt and goes out without a
    // question.
    InvoiceRequest{.djh = "3", .email = "buyer3@example.com"}.log_as_downloaded(folder, "00000003");
    {
        const MailServer answering;
        dialogs.answer_button("否");
        EXPECT_THAT(command(ui().pushButton_40), ElementsAre(question_on(first + second), "发送剩余邮件已完成。"));
        EXPECT_THAT(answering.recipients(), ElementsAre("buyer3@example.com"));
    }
    // A copy of all three to a typed address asks about the two first; without them, it goes the same way, and
    // leaves the third mailed.
    {
        const MailServer closing_at_the_dot("drops-at-data");
        click(ui().pushButton_4);
        click(ui().pushButton_31);
        dialogs.answer_text("boss@example.com");
        dialogs.answer_button("否");
        // The order is reversed here because the selection follows the table, newest first, while
        // pushButton_40 goes from the oldest. The unknown outcome of this copy must not undo the
        // third invoice's earlier success.
        EXPECT_THAT(command(ui().pushButton_18),
                    ElementsAre(question_on(second + first),
                                "发送单个邮件的结果未知：发至boss@example.com的邮件（发票00000003）已交给邮件服务器，"
                                "但服务器没有答复，可能已送达。再次发送前，请先向收件人核实。\n"
                                "发票00000003此前已发送邮件，仍记为“邮件发送成功”。"));
        EXPECT_THAT(closing_at_the_dot.recipients(), ElementsAre("boss@example.com"));
    }
    {
        const MailServer answering;
        dialogs.answer_button("是");
        EXPECT_THAT(command(ui().pushButton_40), ElementsAre(question_on(first + second), "发送剩余邮件已完成。"));
        EXPECT_THAT(answering.recipients(), ElementsAre("buyer1@example.com", "buyer2@example.com"));
        // Both were answered this time, so neither is pending or in doubt any more.
        EXPECT_THAT(command(ui().pushButton_40), ElementsAre("不存在已下载，未发送邮件的发票。"));
    }
}

TEST_F(IssuingJourney, ClosingTheWindowWhileTheServerWeighsAMailEndsAtOnce)
{
    const QString pdf = InvoiceRequest{.email = "buyer@example.com"}.log_as_downloaded(folder, "00000001");
    set_mailbox();
    // The buyer's mail, then the test mail.
    for (const bool test_mail : {false, true}) {
        SCOPED_TRACE(test_mail ? "test mail" : "自动发邮件");
        const MailServer holding("holds-first");
        if (test_mail) {
            open(Page::invoice_settings);
            click(ui().pushButton_38);
        } else {
            click(ui().pushButton_40);
        }
        // Waits until the server has the mail, so that the window is closed during the wait for
        // the verdict and not before the sending.
        wait_until([&] { return !holding.mails().empty(); });
        const auto began = std::chrono::steady_clock::now();
        quit();
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
        // quit() destroyed the window, and the next pass needs a new one.
        start();
    }
    // The mail stays recorded as not sent, with the tip that marks its fate as unknown. The test
    // mail of the second pass adds no row.
    EXPECT_THAT(folder.rows("SELECT email_send_result,email_send_tip FROM invoice"),
                ElementsAre("0|发送结果未知，邮件可能已送达"));
    EXPECT_THAT(decode_utf8(read_bytes(folder.path("日志/邮件日志.txt"))).value(),
                Holds("收件人:buyer@example.com,附件:" + pdf + "。发送结果未知，邮件可能已送达。"));
}

TEST_F(IssuingJourney, TheTestMailRunsBesideAMailJobWhicheverStartsFirst)
{
    InvoiceRequest{.email = "buyer@example.com"}.log_as_downloaded(folder, "00000001");
    set_mailbox();
    const auto send_test_mail = [this] {
        open(Page::invoice_settings);
        click(ui().pushButton_38);
        open(Page::invoices);
    };
    const QString tested = "发件箱测试成功。";
    const QString mailed = "发送剩余邮件已完成。";
    // The server keeps its verdict on the first mail until the other has been answered.
    for (const bool test_first : {false, true}) {
        SCOPED_TRACE(test_first ? "test mail first" : "自动发邮件 first");
        // Makes the same invoice pending again for the second pass, and clears the tip that could
        // otherwise raise the question about an unknown fate.
        folder.open().run("UPDATE invoice SET email_send_result=0,email_send_tip=NULL");
        const MailServer holding("holds-first");
        if (test_first) {
            send_test_mail();
            wait_until([&] { return !holding.mails().empty(); });
            click(ui().pushButton_40);
            // Waits for this job alone: wait_for_job would also wait for the test mail, which the
            // server holds until release() below.
            wait_until([this] { return !window().jobs().busy(); });
        } else {
            click(ui().pushButton_40);
            wait_until([&] { return !holding.mails().empty(); });
            send_test_mail();
            wait_until([this] { return !window().test_mail_slot().busy(); });
        }
        EXPECT_THAT(messages(), ElementsAre(test_first ? mailed : tested));
        holding.release();
        wait_for_job();
        EXPECT_THAT(messages(), ElementsAre(test_first ? tested : mailed));
        // The server lists recipients in order of arrival, so the held mail comes first. The test
        // mail goes to the sender's own address.
        const QStringList first_held{test_first ? "shop@example.com" : "buyer@example.com",
                                     test_first ? "buyer@example.com" : "shop@example.com"};
        EXPECT_EQ(holding.recipients(), first_held);
    }
}

} // namespace
} // namespace teskar::test
