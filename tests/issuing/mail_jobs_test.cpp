/*
 * Runs the jobs auto_send_invoice_email and send_invoice_email against a test mail server and
 * compares the traces they leave: the texts in the sink, the mail log, the result and tip columns
 * of the invoice table, and the mails that the server received. The usual path is add(), which
 * logs an invoice as downloaded, then pending(), which reads the list, then the job, then
 * mail_states(). Tests on MailJobs have a plain server from the start, while those on
 * MailingFolder start their own, often with a quirk. The later tests lock the database, ask for a
 * stop or kill a copy of the test process just while a mail is under way.
 */
#include "base/text.h"
#include "importing/read_list.h"
#include "issuing/issuing_job.h"
#include "issuing/mail_jobs.h"
#include "support/outside_programs.h"
#include "support/sales_lists.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <future>
#include <mutex>
#include <thread>

namespace teskar::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

/// Downloaded invoices in the log, to be mailed.
class MailingFolder : public IssuingJob {
protected:
    // The number of the invoice is seven zeros and `djh`, so "1" becomes 00000001, which the
    // closing texts name. Returns the name of the PDF within 电子发票文件/, as the log lines and the
    // attachments give it.
    QString add(const QString& djh, const QString& email)
    {
        return InvoiceRequest{.djh = djh, .email = email}.log_as_downloaded(folder, "0000000" + djh);
    }
    // Reads the log anew at each call. A vector kept from an earlier call goes stale once a job
    // has run, and some tests pass such a vector on purpose.
    std::vector<LoggedInvoice> pending() { return InvoiceLog(folder.database()).pending_invoices(); }
};

// The server belongs to the fixture, so it runs before the test body begins. A second server
// started within a test takes the mails in its place, as with `hanging_up` below.
class MailJobs : public MailingFolder {
protected:
    MailServer server;
};

// Five invoices for five fates: refused by the server, PDF missing, mailed, without an address,
// and not issued. The first three give a line each; the last two are not pending at all and leave
// no trace.
TEST_F(MailJobs, MailsEachPendingInvoiceOnce)
{
    const QString refused = add("1", "nobody@example.com");
    const QString missing = add("2", "b@example.com");
    const QString good = add("3", "c@example.com");
    add("4", "");
    InvoiceRequest{.djh = "5", .email = "unissued@example.com"}.generate(folder);
    remove_file(folder.path("电子发票文件/" + missing));
    // Taken before the first run and used again for the second, when it still lists invoice 3 as
    // waiting.
    const std::vector<LoggedInvoice> invoice_list = pending();

    EXPECT_EQ(auto_send_invoice_email(context, invoice_list, sink).text, "发送剩余邮件已完成。");

    const QStringList lines{"收件人:nobody@example.com,附件:" + refused + "。发送失败：邮件发送失败。",
                            "发票pdf文件不存在电子发票文件/" + missing,
                            "收件人:c@example.com,附件:" + good + "。发送成功。"};
    EXPECT_EQ(sink.texts(), QStringList("准备发送邮件") + lines);
    EXPECT_EQ(log_lines("邮件日志.txt"), lines);
    // The rows stand in the order of logging. A missing PDF goes to the log and the sink but
    // leaves the tip NULL, unlike a refusal by the server, which is stored.
    EXPECT_THAT(mail_states(), ElementsAre("0|邮件发送失败", "0|NULL", "1|邮件发送成功", "0|NULL", "0|NULL"));
    // Of the five, invoice 3 is mailed, 4 has no address and 5 is not issued, which leaves 1 and 2
    // to be tried again.
    EXPECT_EQ(pending().size(), 2);

    auto_send_invoice_email(context, invoice_list, sink);
    EXPECT_THAT(server.recipients(), ElementsAre("c@example.com"));
}

// Covers names before an address, in and out of <> and quotes, and two addresses in one field. The
// latter is refused whole: neither address gets the mail, since it can't be told which one is
// meant.
TEST_F(MailJobs, MailsEachInvoiceOnlyToTheAddressWrittenForIt)
{
    // Nothing is mailed within the loop, so pending() grows by one at each step and the numbers
    // run from 1 to 7.
    for (const char* email : {"Li Lei <lilei@corp2.test>", "\"Li, Lei\" <lilei@corp2.test>", "Finance <ap@corp4.test>",
                              "张三 <zhangsan@corp5.test>", "张三zhangsan@corp5.test", "Li Lei lilei@corp2.test",
                              "ap@corp6.test;cw@corp6.test"})
        add(QString::number(pending().size() + 1), email);

    EXPECT_THAT(auto_send_invoice_email(context, pending(), sink).text, Holds("\n1张发票的购方邮箱地址无法使用"));

    EXPECT_THAT(server.recipients(), ElementsAre("lilei@corp2.test", "lilei@corp2.test", "ap@corp4.test",
                                                 "zhangsan@corp5.test", "zhangsan@corp5.test", "lilei@corp2.test"));
    const QString refused = "0|收件箱地址不正确：只能填写一个邮箱地址；地址前有姓名时，请把地址写在<>中";
    const QString sent = "1|邮件发送成功";
    EXPECT_THAT(mail_states(), ElementsAre(sent, sent, sent, sent, sent, sent, refused));
    // A refused address leaves its invoice pending, so that it can still be mailed once the
    // address is mended.
    EXPECT_EQ(pending().size(), 1);
    EXPECT_THAT(sink.texts().last(), Holds("收件人:ap@corp6.test;cw@corp6.test,附件:"));
}

/// The refusal of a buyer's text, with the reason and the rule.
QString refusal(const QString& reason)
{
    // Ends without a full stop, because the tip column stores the text bare while the log line
    // puts its own 。 after it. One string thus serves for both comparisons.
    return "收件箱地址不正确：" + reason +
           "。邮箱地址只能由英文字母、数字和.-_组成，前后用空格、标点或汉字与其他文字隔开";
}

QString joined_by(const char* side, const char* character)
{
    return refusal(fill("邮箱地址{}紧接着“{}”：请删去它，或用空格把地址与其他文字隔开", side, character));
}

// The text quotes the letter itself, so that the user learns which one to replace even where it
// looks just like an English letter.
QString foreign(const char* letter)
{
    return refusal(fill("“{}”不是英文字母或数字，不能用在邮箱地址中", letter));
}

// The 邮箱 cells of a sales list, as the accountant typed them (⏎ a line end within the cell, ⇥ a tab), imported,
// issued and mailed: each buyer gets the mail at the address that the cell holds whole, or none.
TEST_F(MailJobs, MailsTheAddressThatAListsCellHoldsWholeOrTellsWhatToMend)
{
    // Unlike the texts from refusal(), this one carries no closing rule about permitted
    // characters, so it is written out here.
    const QString one_address = "收件箱地址不正确：只能填写一个邮箱地址；地址前有姓名时，请把地址写在<>中";
    const struct {
        const char* cell;
        QString outcome; ///< the address mailed, or the refusal
    } cases[] = {
        // Words on other lines, or beyond a tab, are words of their own.
        {"13800138000⏎ap@corp13.test", "ap@corp13.test"},
        {"0755-12345678⏎ap@corp13.test", "ap@corp13.test"},
        {"Tom⏎ap@corp13.test", "ap@corp13.test"},
        {"ap@corp13.test⏎Tom", "ap@corp13.test"},
        {"ap@corp13.test⏎13800138000", "ap@corp13.test"},
        {"Tom⇥ap@corp13.test", "ap@corp13.test"},
        {"ap@corp13.test⇥Tom", "ap@corp13.test"},
        {"ap@corp13.test\vTom", "ap@corp13.test"},
        {"财务⏎ap@corp13.test", "ap@corp13.test"},
        // A sign that an address may hold goes on into the address.
        {"财务-ap@corp8.test", joined_by("前", "-")},
        {"财务_ap@corp8.test", joined_by("前", "_")},
        {"财务.ap@corp8.test", joined_by("前", ".")},
        {"张三-13800138000-ap@corp8.test", joined_by("前", "-")},
        {"ap@corp8.test-财务", joined_by("后", "-")},
        {"ap@corp7.test.", joined_by("后", ".")},
        {"o'neil@corp8.test", joined_by("前", "'")},
        // So does a letter of any script.
        {"Éric@corp9.test", foreign("É")},
        {"аp@corp9.test", foreign("а")},
        {"ap@corp9.testé", foreign("é")},
        {"Ap@corp9.test財", "Ap@corp9.test"},
        // A label, a scheme or quotes before a lone address.
        {"张三zhangsan@corp5.test", "zhangsan@corp5.test"},
        {"邮箱：ap@corp7.test", "ap@corp7.test"},
        {"mailto:ap@corp7.test", "ap@corp7.test"},
        {"E-mail: ap@corp7.test", "ap@corp7.test"},
        {"Email：ap@corp7.test", "ap@corp7.test"},
        {"«ap@corp9.test»", "ap@corp9.test"},
        {"ap\u200B@corp9.test", "ap@corp9.test"},
        {"ap－x＿y@corp9.test", "ap-x_y@corp9.test"},
        {"ap @corp9.test", refusal("邮箱地址中间有空格，请删去空格")},
        {"ap@corp9. test", refusal("邮箱地址中间有空格，请删去空格")},
        {"\"ap\"@corp9.test", refusal("“@”前紧接着“\"”，没有用户名")},
        {"ap@corp9", refusal("“ap@corp9”不是完整的邮箱地址")},
        {"Li Lei <lilei@corp2.test>", "lilei@corp2.test"},
        {"li+ap@corp2.test", refusal("不支持带“+”的邮箱地址")},
        {"ap@corp6.test⏎cw@corp6.test", one_address},
    };
    // The first line holds the column heads, and | parts the cells. Each case becomes a row whose
    // 单据号 is its place in the table, counted from 1.
    QString table = "商品名称|税率|单据号|购方名称|邮箱";
    for (int number = 1; const auto& [cell, outcome] : cases)
        table += fill("\n笔|0|{}|远山商贸|{}", number++, cell);
    std::vector<NewSheet> sheets = filled_with(blank_full_template(), table);
    // The marks ⏎ and ⇥ turn into a real line end and tab only now, after the table has been split
    // into rows. A "\n" put into the text earlier would have begun a new row in the middle of a
    // cell.
    for (SheetRow& row : sheets.front().rows) {
        for (Value& value : row) {
            // A cell may hold something other than text; get_if gives null for it and the cell
            // stays as it is.
            if (QString* text = std::get_if<QString>(&value))
                text->replace("⏎", "\n").replace("⇥", "\t");
        }
    }
    write_workbook(ListTemplate::full().path(folder), sheets);
    Config config;
    const std::vector<MainRow> lines = read_full_list(folder, Settings(config), sink);
    // The loops below pair lines, PDFs and cases by index, so a row lost or added by the import
    // must end the test here.
    ASSERT_EQ(lines.size(), std::size(cases));
    QStringList pdfs;
    // Takes the address as the import returned it, not as the case wrote it, so that whatever the
    // import does to the cell is part of what is tested.
    for (const MainRow& line : lines)
        pdfs << InvoiceRequest{.djh = line.djh, .email = line.email}.log_as_downloaded(folder, "0000" + line.djh);

    const QString end = auto_send_invoice_email(context, pending(), sink).text;

    const QStringList states = mail_states();
    // A multimap keeps every mail that carried a PDF. A second mail for one invoice, or one to a
    // second address, would make its list of values longer than the single address expected.
    QMultiMap<QString, QString> recipients; // of each PDF
    for (const ReceivedMail& mail : server.mails())
        recipients.insert(mail.attachment_names.value(0), mail.to);
    qsizetype refused = 0;
    for (qsizetype index = 0; const auto& [cell, outcome] : cases) {
        // The start of the text tells the two kinds of outcome apart: a refusal begins with these
        // words, anything else is the address to be mailed.
        const bool is_refused = outcome.startsWith("收件箱地址不正确");
        refused += is_refused;
        // A refused cell must have no recipient at all, so its list of values is empty, not a list
        // with an empty text.
        EXPECT_EQ(recipients.values(pdfs[index]), is_refused ? QStringList() : QStringList(outcome)) << cell;
        EXPECT_EQ(states.value(index), is_refused ? "0|" + outcome : "1|邮件发送成功") << cell;
        if (is_refused) {
            // The log line shows the address as imported, line ends and all, so it is built from
            // `lines` and not from `cell`.
            EXPECT_THAT(sink.texts(), testing::Contains(fill("收件人:{},附件:{}。发送失败：{}。", lines[index].email,
                                                             pdfs[index], outcome)))
                << cell;
        }
        ++index;
    }
    // The closing text counts the refusals of the whole run. `refused` was summed from the table,
    // so a new case needs no change here.
    EXPECT_EQ(end, fill("发送剩余邮件已完成。\n{}张发票的购方邮箱地址无法使用，邮件没有发送，原因见“发送提示”列："
                        "请在“电票下载发送”页查询并选中这些发票，点击“发送邮件”，填写正确的邮箱地址发送。",
                        refused));
}

// Whether the lock meets the record of a refusal or the mark before the end of a mail, the invoice stays unsent.
TEST_F(MailJobs, SaysInWordsThatAnotherProgramHoldsTheDatabase)
{
    for (const char* email : {"a@example.com", "Éric@example.com"}) {
        folder.open().run("DELETE FROM invoice");
        add("1", email);
        {
            Database other = folder.open();
            // Held until the end of the block. The job can still read the pending invoices under
            // it, but can't write. It must be gone before the next round deletes the rows.
            const Transaction lock(other);
            EXPECT_EQ(auto_send_invoice_email(context, pending(), sink).text,
                      locked_database_text(DatabaseLocked("database is locked")))
                << email;
        }
        EXPECT_THAT(mail_states(), ElementsAre("0|NULL")) << email;
    }
    EXPECT_THAT(server.mails(), IsEmpty());
}

TEST_F(MailJobs, RecordsAMailWithoutAVerdictAsUnknownAndStillUnsent)
{
    const QString first = add("1", "a@example.com");
    const QString second = add("2", "b@example.com");
    // This server takes a mail whole and then hangs up without an answer. The job can't know
    // whether the mail will arrive, and goes on to the next invoice.
    const MailServer hanging_up("drops-at-data");

    EXPECT_EQ(auto_send_invoice_email(context, pending(), sink).text, "发送剩余邮件已完成。");

    const QStringList lines{"收件人:a@example.com,附件:" + first + "。发送结果未知，邮件可能已送达。",
                            "收件人:b@example.com,附件:" + second + "。发送结果未知，邮件可能已送达。"};
    EXPECT_EQ(sink.texts(), QStringList("准备发送邮件") + lines);
    EXPECT_EQ(log_lines("邮件日志.txt"), lines);
    const QString unknown = "0|发送结果未知，邮件可能已送达";
    EXPECT_THAT(mail_states(), ElementsAre(unknown, unknown));
    // Unknown counts as unsent, so both invoices stay pending although the server has both mails.
    EXPECT_EQ(pending().size(), 2);
    EXPECT_EQ(hanging_up.mails().size(), 2);
    // The closing reports do not send the user to mail them again unasked.
    EXPECT_EQ(waiting_mails_line(folder),
              "\n2张发票的邮件发送结果未知，可能已送达：请先向购方核实，再决定是否用“自动发邮件”重发。");
}

TEST_F(MailJobs, AMailOfUnknownFateGoesAgainOnlyWhenTheUserHasSaidSo)
{
    const QString kept = add("1", "a@example.com");
    add("2", "b@example.com");
    add("3", "c@example.com");
    // The tip alone makes a mail uncertain; email_send_result stays 0, so all three invoices are
    // still pending.
    folder.open().run("UPDATE invoice SET email_send_tip=? WHERE email!='c@example.com'", mail_uncertain_text);
    std::vector<LoggedInvoice> uncertain = uncertain_mails_among(folder, pending());
    ASSERT_EQ(uncertain.size(), 2);
    EXPECT_EQ(uncertain.at(0).email, "a@example.com");
    EXPECT_EQ(uncertain.at(1).email, "b@example.com");
    // Names the second invoice by its fpqqlsh as one that the user agreed to mail again. The first
    // is left out and must be passed over, while the third needs no consent.
    context.resend_uncertain = {uncertain.at(1).fpqqlsh};

    auto_send_invoice_email(context, pending(), sink);
    EXPECT_THAT(server.recipients(), ElementsAre("b@example.com", "c@example.com"));
    // Index 1, since the opening 准备发送邮件 stands at 0.
    EXPECT_EQ(sink.texts().at(1), "收件人:a@example.com,附件:" + kept + "。发送结果未知，邮件可能已送达，未再次发送。");
    EXPECT_THAT(mail_states(), ElementsAre("0|发送结果未知，邮件可能已送达", "1|邮件发送成功", "1|邮件发送成功"));
}

// The state is stored before the failing log ends the job: the first invoice must be marked as
// mailed, or the next run would mail it again. The second is not reached and keeps its NULL.
TEST_F(MailJobs, StoresTheResultEvenIfTheLogCannotBeWritten)
{
    add("1", "a@example.com");
    add("2", "b@example.com");
    // A plain file of that name keeps the folder from being created, so writing the mail log
    // fails.
    folder.put("日志", "a file in the folder's place");

    EXPECT_THAT(auto_send_invoice_email(context, pending(), sink).text,
                Holds("auto_send_invoice_email error:traceback:\n"));
    EXPECT_THAT(mail_states(), ElementsAre("1|邮件发送成功", "0|NULL"));
}

// The stop is asked for before the job starts, so it must be noticed before the login, not merely
// before the first mail.
TEST_F(MailJobs, MailsNothingMoreOnceAskedToStop)
{
    add("1", "a@example.com");
    sink.stop = true;
    auto_send_invoice_email(context, pending(), sink);
    EXPECT_THAT(server.logins(), IsEmpty());
}

// send_invoice_email puts the PDFs of the whole selection into one mail to the given address, so
// that mail's single verdict is written to both rows, whoever their buyers are.
TEST_F(MailJobs, OneMailDecidesTheStateOfEverySelectedInvoice)
{
    const QString first = add("1", "a@example.com");
    const QString second = add("2", "b@example.com");
    const std::vector<LoggedInvoice> selected = pending();

    EXPECT_EQ(send_invoice_email(context, selected, "boss@example.com", sink).text, "发送单个邮件已完成。");
    EXPECT_THAT(sink.texts(),
                ElementsAre("开始发送邮件", "收件人:boss@example.com,附件数:2,发票:00000001、00000002。发送成功。"));
    EXPECT_THAT(server.mails().at(0).attachment_names, ElementsAre(first, second));
    EXPECT_THAT(mail_states(), ElementsAre("1|邮件发送成功", "1|邮件发送成功"));

    // A copy that fails, here for a PDF gone missing, leaves them mailed.
    remove_file(folder.path("电子发票文件/" + second));
    // Uses the selection read before the first mail. The missing PDF ends this attempt before
    // anything goes out, so the server still counts one mail.
    send_invoice_email(context, selected, "boss@example.com", sink);
    EXPECT_THAT(mail_states(), ElementsAre("1|邮件发送成功", "1|邮件发送成功"));
    EXPECT_EQ(server.mails().size(), 1);
}

/// A copy of two invoices to another address, the first of them mailed to its buyer before, the second not yet:
/// whatever becomes of the copy, the buyer who has had the mail does not get it again, and a copy that did not go
/// out sends no buyer round for it.
TEST(MailedCopies, ACopyThatDoesNotGoOutLeavesAMailedInvoiceMailed)
{
    const QString failed = "发送单个邮件失败，邮件没有发出";
    const struct {
        const char* outcome;
        const char* quirk;
        const char* address;
        const char* password;
        const char* unmailed; ///< the state of the invoice not mailed before, or the start of it
        // Whether the next automatic run mails the second invoice to its own buyer. That is false
        // after a copy that went out, and also after one of unknown fate, which waits for the
        // user's word.
        bool buyer_mailed_after;
        // A part of the closing text, not the whole: a sentence about the invoice mailed earlier
        // may follow it.
        QString closing;
    } copies[] = {
        {"sent", "", "boss@firm.test", MailServer::password, "1|邮件发送成功", false, "发送单个邮件已完成。"},
        {"recipient refused", "", "nobody@firm.test", MailServer::password, "0|邮件发送失败", true,
         failed + "（收件人:nobody@firm.test，发票00000001、00000002）：邮件发送失败"},
        {"login refused", "", "boss@firm.test", "wrong", "0|邮件服务器登录错误", true,
         failed + "（收件人:boss@firm.test，发票00000001、00000002）：邮件服务器登录错误。"},
        {"dropped after the dot", "drops-at-data", "boss@firm.test", MailServer::password,
         "0|发送结果未知，邮件可能已送达（收件人:boss@firm.test）", false,
         "发送单个邮件的结果未知：发至boss@firm.test的邮件（发票00000001、00000002）已交给邮件服务器，但服务器没有答复，"
         "可能已送达。"},
        {"refused by the job", "", "b@buyer.test,z@z.test", MailServer::password, "0|收件箱地址不正确", true,
         failed + "（收件人:b@buyer.test,z@z.test，发票00000001、00000002）：收件箱地址不正确"},
    };
    // Each copy gets its own folder, clock and sink, so no state passes from one case to the next.
    // The three servers of a round run one after another, so each list of recipients covers one
    // step alone.
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.outcome);
        ScratchFolder folder;
        FakeClock clock;
        RecordingSink sink;
        MailContext context{
            folder, clock, {"shop@example.com", MailServer::host, "465", MailServer::password, "发票", "见附件"}};
        InvoiceRequest{.djh = "1", .email = "a@buyer.test"}.log_as_downloaded(folder, "00000001");
        {
            const MailServer buyers;
            auto_send_invoice_email(context, InvoiceLog(folder.database()).pending_invoices(), sink);
            ASSERT_THAT(buyers.recipients(), ElementsAre("a@buyer.test"));
        }
        InvoiceRequest{.djh = "2", .email = "b@buyer.test"}.log_as_downloaded(folder, "00000002");
        // Fetched by serial number, because the first invoice has been mailed by now and
        // pending_invoices() would leave it out.
        const std::vector<LoggedInvoice> both{*InvoiceLog(folder.database()).find(InvoiceRequest{.djh = "1"}.serial()),
                                              *InvoiceLog(folder.database()).find(InvoiceRequest{.djh = "2"}.serial())};
        sink.messages.clear();
        {
            const MailServer firm(copy.quirk);
            // The password is changed in a copy of the context, so that the automatic run at the
            // end logs in with the right one even after the "login refused" case.
            MailContext copying = context;
            copying.mail.client_password = copy.password;
            const QString closing = send_invoice_email(copying, both, copy.address, sink).text;
            EXPECT_THAT(closing, Holds(copy.closing));
            // True for all cases but "sent". Where the copy did not surely go out, the closing
            // text must say that invoice 00000001 keeps its earlier success.
            if (copy.buyer_mailed_after || QString(copy.quirk) == "drops-at-data") {
                EXPECT_THAT(closing, Holds("\n发票00000001此前已发送邮件，仍记为“邮件发送成功”。"));
            }
        }
        const QString line = fill("收件人:{},附件数:2,发票:00000001、00000002。", copy.address);
        EXPECT_THAT(sink.texts(), Contains(Holds(line)));
        EXPECT_THAT(QString::fromUtf8(read_bytes(folder.path("日志/邮件日志.txt"))), Holds(line));
        EXPECT_THAT(folder.rows("SELECT email_send_result||'|'||email_send_tip FROM invoice ORDER BY id"),
                    ElementsAre("1|邮件发送成功", Holds(copy.unmailed)));
        // The question before a mail of unknown fate names the address that it went to.
        for (const LoggedInvoice& uncertain :
             uncertain_mails_among(folder, InvoiceLog(folder.database()).pending_invoices()))
            EXPECT_EQ(uncertain.email, copy.address);

        const MailServer buyers;
        auto_send_invoice_email(context, InvoiceLog(folder.database()).pending_invoices(), sink);
        EXPECT_EQ(buyers.recipients(), copy.buyer_mailed_after ? QStringList("b@buyer.test") : QStringList());
    }
}

// A selection may mix both kinds. The uncertain invoice is dropped from the mail with a line of
// its own, and the rest goes out, here with one attachment instead of two.
TEST_F(MailJobs, ACopyOfAnInvoiceWhoseMailMayHaveArrivedGoesOnlyOnTheUsersWord)
{
    add("1", "a@example.com");
    add("2", "b@example.com");
    folder.open().run("UPDATE invoice SET email_send_tip=? WHERE email='a@example.com'", mail_uncertain_text);
    const std::vector<LoggedInvoice> selected = pending();

    EXPECT_EQ(send_invoice_email(context, selected, "boss@example.com", sink).text, "发送单个邮件已完成。");
    EXPECT_THAT(sink.texts(),
                ElementsAre("开始发送邮件", "发票00000001的上一封邮件发送结果未知，邮件可能已送达，未再次发送。",
                            "收件人:boss@example.com,附件数:1,发票:00000002。发送成功。"));
    EXPECT_THAT(mail_states(), ElementsAre("0|发送结果未知，邮件可能已送达", "1|邮件发送成功"));
    // The span covers the first invoice alone. With that one held back nothing is left to attach,
    // so no mail is sent and the closing text says why.
    EXPECT_THAT(send_invoice_email(context, {selected.data(), 1}, "boss@example.com", sink).text,
                "没有发送邮件：所选发票的上一封邮件发送结果未知，邮件可能已送达。");

    context.resend_uncertain = {selected.front().fpqqlsh};
    // Now both PDFs go out, the second for the second time, since it was chosen by hand. The
    // server counts two mails: the one above and this one.
    send_invoice_email(context, selected, "boss@example.com", sink);
    EXPECT_EQ(server.mails().size(), 2);
    EXPECT_EQ(server.mails().back().attachment_names.size(), 2);
    EXPECT_THAT(mail_states(), ElementsAre("1|邮件发送成功", "1|邮件发送成功"));
}

/// Mails the pending invoices while the server keeps its verdict on the first mail. Once it has that whole mail,
/// another connection locks the database, and the server gives its verdict. The lock goes once the job has paused for
/// `hold` by its clock, or 20 s after the verdict; `each_pause` runs at each of those pauses. Returns the job's closing
/// text and how long the job took after the verdict.
std::pair<QString, std::chrono::milliseconds> mail_under_a_lock(const MailContext& context, FakeClock& clock,
                                                                const MailServer& holding_first,
                                                                std::chrono::milliseconds hold, RecordingSink& sink,
                                                                const std::function<void()>& each_pause = {})
{
    const std::vector<LoggedInvoice> pending = InvoiceLog(context.folder.database()).pending_invoices();
    // Guards `lock`, which this thread sets and either this thread or the job's may take away.
    std::mutex guard;
    // Declared before `lock`, so that the transaction is destroyed before the connection it runs
    // on.
    std::optional<Database> other;
    std::optional<Transaction> lock;
    // May be called more than once; resetting an empty optional does nothing.
    const auto unlock = [&] {
        const std::lock_guard held(guard);
        lock.reset();
    };
    // The clock adds up its pauses across the rounds of a test, so the hold is measured from here.
    const std::chrono::milliseconds paused_before = clock.paused();
    clock.on_pause = [&](std::chrono::milliseconds) {
        // Runs before the lock can be released, so at the first pause the callback sees the state
        // during the wait.
        if (each_pause)
            each_pause();
        if (clock.paused() - paused_before >= hold)
            unlock();
    };
    std::promise<QString> closing;
    std::future<QString> ended = closing.get_future();
    std::thread job([&] { closing.set_value(auto_send_invoice_email(context, pending, sink).text); });
    QElapsedTimer waited;
    waited.start();
    // The lock must come after the server has the whole mail. By then the job has marked the
    // invoice as uncertain, so the lock meets the record of the verdict and not that earlier mark.
    while (holding_first.mails().empty() && waited.elapsed() < 60'000)
        QThread::msleep(2);
    {
        const std::lock_guard held(guard);
        other.emplace(context.folder.database());
        lock.emplace(*other);
    }
    // The server now answers, with the lock already in place. In the other order the job could
    // record the verdict first and meet no lock.
    holding_first.release();
    const auto released = std::chrono::steady_clock::now();
    ended.wait_for(std::chrono::seconds(20));
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - released);
    // Needed when the 20 s have passed without an end: a job still kept waiting by the lock can
    // then finish, and join() returns.
    unlock();
    job.join();
    // The callback refers to locals of this function, so it must not outlive the call.
    clock.on_pause = nullptr;
    return {ended.get(), took};
}

// Far below the five seconds that any other write waits for a lock.
constexpr std::chrono::seconds prompt{3};

// The job's pauses pass on the fake clock, so minutes of waiting take little real time. Both
// verdicts are tried, since a refusal must be recorded just as surely as a success.
TEST_F(MailingFolder, TheRecordOfAMailThatTheServerMayHaveTakenWaitsOutALockedDatabaseByTheJobsClock)
{
    const struct {
        const char* quirk;
        const char* state;
    } cases[] = {{"holds-first", "1|邮件发送成功"}, {"holds-first-refuses", "0|邮件发送失败"}};
    for (const auto& [quirk, state] : cases) {
        SCOPED_TRACE(quirk);
        folder.open().run("DELETE FROM invoice");
        remove_file(folder.path("日志/邮件日志.txt"));
        sink.messages.clear();
        const MailServer server(quirk);
        const std::chrono::milliseconds paused_before = clock.paused();
        add("1", "a@example.com");
        add("2", "b@example.com");
        // From 60 to 539 s, and different at each run. The trace below tells the value if a check
        // fails.
        const auto hold = std::chrono::seconds(QRandomGenerator::global()->bounded(60, 540));
        SCOPED_TRACE(fill("locked for {} s", hold.count()));

        QStringList logged_during_the_wait;
        const auto [closing, took] = mail_under_a_lock(context, clock, server, hold, sink, [&] {
            // Keeps the log as it was at the first pause that found a line; later pauses leave it
            // alone.
            if (logged_during_the_wait.isEmpty())
                logged_during_the_wait = stamped_log_lines("邮件日志.txt");
        });
        EXPECT_EQ(closing, "发送剩余邮件已完成。");
        EXPECT_LT(took, prompt);
        EXPECT_GE(clock.paused() - paused_before, hold);
        EXPECT_THAT(sink.texts(), testing::Contains("数据库正被其他程序占用，等待记录邮件发送结果……"));
        EXPECT_THAT(mail_states(), ElementsAre(state, state));
        EXPECT_EQ(server.mails().size(), 2);
        // The line of the first mail is there while the record waits, so that a kill then does not lose it, and it
        // bears the time of the server's answer, not that of the end of the wait.
        const QString answered = clock.start.addMSecs(paused_before.count()).toString("yyyy-MM-dd HH:mm:ss ");
        ASSERT_EQ(logged_during_the_wait.size(), 1);
        EXPECT_TRUE(logged_during_the_wait.front().startsWith(answered)) << logged_during_the_wait.front();
        // The same line after the wait: it was neither written again nor given a new time.
        EXPECT_EQ(stamped_log_lines("邮件日志.txt").front(), logged_during_the_wait.front());
    }
}

TEST_F(MailingFolder, AMailThatCannotBeRecordedStopsTheJobWithAWordNotToSendItAgain)
{
    // The lock outlasts the wait, or the window is closed during it.
    const struct {
        std::chrono::milliseconds record_wait;
        bool stop;
    } cases[] = {{std::chrono::minutes(1), false}, {std::chrono::minutes(10), true}};
    // The stopped case comes last because sink.stop stays set after it, and a job started with it
    // set would mail nothing.
    for (const auto& [record_wait, stop] : cases) {
        SCOPED_TRACE(stop ? "stopped" : "waited");
        folder.open().run("DELETE FROM invoice");
        remove_file(folder.path("日志/邮件日志.txt"));
        sink.messages.clear();
        const MailServer server("holds-first");
        const QString first = add("1", "a@example.com");
        add("2", "b@example.com");
        context.record_wait = record_wait;
        const std::chrono::milliseconds paused_before = clock.paused();
        // A stop is asked for while the job waits.
        const auto [closing, took] = mail_under_a_lock(context, clock, server, std::chrono::hours(1), sink,
                                                       [&, stop = stop] { sink.stop = stop; });
        EXPECT_EQ(closing, "发票00000001的邮件已发送至a@example.com，但发送结果未能记入数据库：database is locked\n"
                           "请勿再次发送此发票的邮件。");
        EXPECT_LT(took, prompt);
        // By the job's clock: a stop ends the wait at its next try, long before the wait is over.
        const std::chrono::milliseconds waited = clock.paused() - paused_before;
        if (stop)
            EXPECT_LT(waited, std::chrono::seconds(1));
        else
            EXPECT_GE(waited, record_wait);
        // Not mailed as far as the log knows, but not to be mailed again unasked either.
        EXPECT_THAT(mail_states(), ElementsAre("0|发送结果未知，邮件可能已送达", "0|NULL"));
        // The log is a file and not touched by the lock, so it tells of the success that the
        // database lacks.
        EXPECT_THAT(log_lines("邮件日志.txt"), ElementsAre("收件人:a@example.com,附件:" + first + "。发送成功。"));
        EXPECT_THAT(server.recipients(), ElementsAre("a@example.com"));
    }
}

// The server is not released here, so nothing but the stop can end the wait for its verdict.
TEST_F(MailingFolder, AStopWhileTheServerWeighsAMailEndsTheJobAtOnceAndLeavesTheMailOfUnknownFate)
{
    const MailServer holding("holds-first");
    const QString first = add("1", "a@example.com");
    add("2", "b@example.com");
    const std::vector<LoggedInvoice> invoice_list = pending();
    // The job needs a thread of its own, since this one has to watch the server and then ask for
    // the stop.
    std::future<QString> closing =
        std::async(std::launch::async, [&] { return auto_send_invoice_email(context, invoice_list, sink).text; });
    QElapsedTimer waited;
    waited.start();
    while (holding.mails().empty() && waited.elapsed() < 60'000)
        QThread::msleep(2);
    ASSERT_EQ(holding.mails().size(), 1);

    sink.stop = true;
    const auto stopped = std::chrono::steady_clock::now();
    closing.wait_for(std::chrono::seconds(20));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, prompt);
    EXPECT_EQ(closing.get(), "发送剩余邮件已完成。");
    const QString line = "收件人:a@example.com,附件:" + first + "。发送结果未知，邮件可能已送达。";
    // One line after the opening: the second invoice is not tried, and the first is reported as
    // unknown instead of failed.
    EXPECT_EQ(sink.texts(), QStringList({"准备发送邮件", line}));
    EXPECT_THAT(log_lines("邮件日志.txt"), ElementsAre(line));
    EXPECT_THAT(mail_states(), ElementsAre("0|发送结果未知，邮件可能已送达", "0|NULL"));
    EXPECT_THAT(holding.recipients(), ElementsAre("a@example.com"));
}

TEST_F(MailingFolder, AStopWhileALockKeepsTheMailFromBeingMarkedLeavesItUnsent)
{
    // Another program holds the database as the end of the mail is about to go out, and the window is closed.
    const MailServer server;
    add("1", "a@example.com");
    add("2", "b@example.com");
    const std::vector<LoggedInvoice> invoice_list = pending();
    Database other(folder.database());
    // Taken before the job starts. The job still reads the invoice and begins the mail, but can't
    // set the mark without which it does not send the end. An optional, so that the lock can go
    // before the states are read.
    std::optional<Transaction> lock(std::in_place, other);
    const std::chrono::milliseconds paused_before = clock.paused();
    // The stop comes during the first pause, that is, while the job waits for the lock.
    clock.on_pause = [&](std::chrono::milliseconds) { sink.stop = true; };
    const auto began = std::chrono::steady_clock::now();
    const QString closing = auto_send_invoice_email(context, invoice_list, sink).text;
    EXPECT_LT(std::chrono::steady_clock::now() - began, prompt);
    clock.on_pause = nullptr;
    lock.reset();
    EXPECT_EQ(closing, "发票00000001的邮件没有发出：数据库正被其他程序占用（database is locked），发送已停止。");
    EXPECT_EQ(clock.paused() - paused_before, std::chrono::milliseconds(200)) << "one wait for the lock, then the stop";
    EXPECT_THAT(server.mails(), IsEmpty());
    EXPECT_THAT(mail_states(), ElementsAre("0|NULL", "0|NULL"));
    // No mail went out, so not even the log file was begun.
    EXPECT_FALSE(QFile::exists(folder.path("日志/邮件日志.txt")));
}

// Set for the child process alone; its value is the root of the parent's folder.
constexpr auto shared_folder_variable = "TESKAR_MAILING_FOLDER";

/// Whether this is a copy of the running test, which then has mailed the pending invoices of the folder it shares.
bool mailed_as_a_copy(const MailContext& context, RecordingSink& sink)
{
    // In the test run itself the variable is not set, and the test goes on with its own part.
    if (!qEnvironmentVariableIsSet(shared_folder_variable))
        return false;
    const ProgramFolder shared(qEnvironmentVariable(shared_folder_variable));
    // Takes the folder of the parent, but the clock and mail settings of this process. The scratch
    // folder that the copy's own fixture made is not used.
    auto_send_invoice_email({shared, context.clock, context.mail}, InvoiceLog(shared.database()).pending_invoices(),
                            sink);
    return true;
}

TEST_F(MailingFolder, AKillWhileTheServerWeighsTheMailLeavesItOfUnknownFate)
{
    // Must stay ahead of everything else: a copy that went further would start its own server and
    // add its own invoices instead of mailing those of the parent.
    if (mailed_as_a_copy(context, sink))
        return;

    const MailServer server("weighs");
    add("1", "a@example.com");
    add("2", "b@example.com");
    const QString unknown = "0|发送结果未知，邮件可能已送达";
    int weighing = 0;
    // The moment of the kill is random, so several rounds are run to hit the time during which the
    // server weighs the mail.
    for (int round = 0; round < 4; ++round) {
        // Brings both invoices back to unsent, so that the next copy starts with the first one
        // again.
        folder.open().run("UPDATE invoice SET email_send_result=0,email_send_tip=NULL");
        // The server counts over all rounds, so this round's login and mail show as a rise above
        // these numbers.
        const qsizetype logins = server.logins().size();
        const std::size_t mails = server.mails().size();
        const auto copy = start_test_copy({{shared_folder_variable, folder.root()}});
        QElapsedTimer waited;
        waited.start();
        // Ends also when the copy has quit by itself, so that a failed start does not cost the
        // full minute; the check below then prints what the copy wrote.
        while (server.logins().size() == logins && copy->state() != QProcess::NotRunning && waited.elapsed() < 60'000)
            QThread::msleep(1);
        ASSERT_EQ(server.logins().size(), logins + 1) << copy->readAll().toStdString();
        // Mostly while the server weighs the mail, at times before it has the whole of it.
        const int moment = QRandomGenerator::global()->bounded(2'500);
        QThread::msleep(moment);
        copy->kill();
        ASSERT_TRUE(copy->waitForFinished(60'000));

        SCOPED_TRACE(fill("killed {} ms after the login", moment));
        // The server had the whole mail, so the mark must have been stored before: the copy was
        // killed and could write nothing afterwards.
        if (server.mails().size() > mails) {
            ++weighing;
            EXPECT_THAT(mail_states(), ElementsAre(unknown, "0|NULL"));
            // The one that 自动发邮件 asks about before it mails that buyer again.
            const std::vector<LoggedInvoice> uncertain = uncertain_mails_among(folder, pending());
            ASSERT_EQ(uncertain.size(), 1);
            EXPECT_EQ(uncertain.front().email, "a@example.com");
        } else {
            // The server lacks the end of the mail. The kill came either before the mark or
            // between the mark and the end, so both states are right.
            EXPECT_THAT(mail_states(), ElementsAre(testing::AnyOf(unknown, "0|NULL"), "0|NULL"));
        }
    }
    // Without such a kill the main check above would not have run, and the test would pass without
    // showing anything.
    EXPECT_GT(weighing, 0) << "no kill came while the server weighed a mail";
    // Depends on where the last round's kill fell; if it came before the mark, there is no
    // uncertain mail to ask about.
    if (mail_states().front() == unknown) {
        EXPECT_EQ(waiting_mails_line(folder),
                  "\n1张已下载的发票尚未发送邮件，请点击“自动发邮件”发送。"
                  "\n1张发票的邮件发送结果未知，可能已送达：请先向购方核实，再决定是否用“自动发邮件”重发。");
        // Unless the user says otherwise, only the other buyer gets a mail.
        const MailServer quick;
        auto_send_invoice_email(context, pending(), sink);
        EXPECT_THAT(quick.recipients(), ElementsAre("b@example.com"));
        EXPECT_THAT(mail_states(), ElementsAre(unknown, "1|邮件发送成功"));
    }
}

// The success has to be recorded on the server's verdict, before the job waits for the answer to
// QUIT. Otherwise a kill at the farewell would leave a delivered mail as unknown.
TEST_F(MailingFolder, AKillWhileTheServerAnswersQuitLeavesTheMailRecordedAsSent)
{
    if (mailed_as_a_copy(context, sink))
        return;

    const MailServer server("slow-quit");
    const QString first = add("1", "a@example.com");
    add("2", "b@example.com");
    const auto copy = start_test_copy({{shared_folder_variable, folder.root()}});
    QElapsedTimer waited;
    waited.start();
    // goodbyes() names the PDF of a mail whose session has reached QUIT, so the kill falls between
    // the verdict and the end of the session.
    while (server.goodbyes().isEmpty() && copy->state() != QProcess::NotRunning && waited.elapsed() < 60'000)
        QThread::msleep(2);
    ASSERT_THAT(server.goodbyes(), ElementsAre(first)) << copy->readAll().toStdString();
    copy->kill();
    ASSERT_TRUE(copy->waitForFinished(60'000));

    EXPECT_THAT(mail_states(), ElementsAre("1|邮件发送成功", "0|NULL"));
    auto_send_invoice_email(context, pending(), sink);
    EXPECT_THAT(server.recipients(), ElementsAre("a@example.com", "b@example.com"));
}

} // namespace
} // namespace teskar::test
