/*
 * Runs auto_invoice against a scratch exchange folder and checks what a user would find
 * afterwards: message boxes, log lines, moved files, database rows, stored pdfs and sent mails. A
 * test first issues requests, so that the simulated invoicing software leaves results beside the
 * backed-up requests, then may damage files or script the answers of the local pdf services, and
 * finally calls run(). Folder, services and database keep their state between two runs of one
 * test, which is how resuming after a stop is checked. Invoice numbers are dealt out by the
 * software in order of issue and are not the document numbers, so the two must be kept apart when
 * reading expectations.
 */
#include "base/gbk.h"
#include "base/in_flight.h"
#include "base/text.h"
#include "batch/kp_res.h"
#include "issuing/auto_invoice.h"
#include "issuing/exchange.h"
#include "issuing/issuing_job.h"
#include "support/encodings.h"
#include "support/invoicing_software.h"
#include "support/pdf_services.h"

#include <QElapsedTimer>
#include <QFile>

#include <map>

namespace teskar::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;

constexpr auto closing_report = "下载最近pdf和发送邮件已完成。";
constexpr auto error_report = "auto_invoice error:traceback:\n";
// Eighteen digits, where the software's usual check code has twenty. The length steers the
// download: with this one a run asks the service, then the cloud query, then fetches the pdf,
// while the usual one needs the service alone.
constexpr auto cloud_check_code = "123456789012345678";

class AutoInvoice : public IssuingJob {
protected:
    // Writes the request into the exchange folder and has the software answer it at once. The
    // request is returned because file names and serial are derived from its fields, so a test can
    // find the files again, or build an equal request later just to get the same name.
    InvoiceRequest issue(const InvoiceRequest& request)
    {
        request.generate(folder);
        software.issue(request.file_name());
        return request;
    }

    // Works on the GBK bytes, so both texts are encoded before the search. It replaces each
    // occurrence, so a tag name changes in its opening and closing form alike. A text that isn't
    // found leaves the content as it was without failing the test.
    void edit(const QString& path, const QString& from, const QString& to)
    {
        folder.put(path, read_bytes(folder.path(path)).replace(encode_gbk(from), encode_gbk(to)));
    }

    /// What one run has to say in message boxes.
    QStringList run()
    {
        // Cleared here and not at the end, so that after a run sink.texts() still holds the
        // messages of that run, and of no earlier one.
        sink.messages.clear();
        // The blanks around name and password are part of the test: the service has to receive
        // "shop" without them.
        const WorkerMessage last =
            auto_invoice(context, installation, make_pdf_login(" shop ", " abc123 ", installation), sink);
        QStringList boxes;
        for (const WorkerMessage& message : sink.messages) {
            // The final message is the return value alone. One that came through the sink as well
            // would be a run that ended twice.
            EXPECT_FALSE(message.is_final()) << message.text;
            if (message.code == WorkerMessage::Code::stopped)
                boxes << message.text;
        }
        // The final text is added whatever its code, so a run without trouble gives exactly one
        // box, and a run that stopped on an invoice gives the reason followed by the closing
        // report.
        return boxes << last.text;
    }

    /// The document numbers of the files in an exchange folder.
    QString documents(const QString& dir) const
    {
        // A name starts with twelve digits and the zero-padded document number, so
        // 2401020304050000001-远山… becomes 1 and a number such as 1234567-1 survives whole. A name
        // of another form stays as it is and shows up in the comparison. An empty folder gives an
        // empty string.
        return folder.names(dir).replaceInStrings(QRegularExpression(R"(^\d{12}0*(.*)-远山.*)"), "\\1").join(' ');
    }

    // Members are built in this order, and services takes installation, so installation has to
    // stay first. The tests change it between runs to alter the set-up of the next one.
    Installation installation;
    PdfServices services{installation};
    InvoicingSoftware software{folder};
};

TEST_F(AutoInvoice, PresentsTheInvoiceToTheServiceAsItWasRead)
{
    const InvoiceRequest request = issue({});

    EXPECT_THAT(run(), ElementsAre(closing_report));

    EXPECT_THAT(sink.texts(), ElementsAre("读取结果文件：回写文件/" + request.result_name() + "。", "保存pdf成功。",
                                          "pdf改名", "准备发送邮件"));
    // The invoice has no mail address here. The single invoice with an address in
    // NamesThePdfAsTheLogNamesTheBuyer leaves this count at 0.
    EXPECT_EQ(clock.paused().count(), 800);
    const PdfServices::Call call = services.calls().at(0);
    EXPECT_THAT(call.headers, Contains("user-agent: " + installation.pdf_user_agent));
    // Python reads and writes the body again, which evens out blanks and escapes but keeps the
    // order of the keys, so the comparison covers order too. The expected text tells null, for an
    // element that is absent, from "" for an empty one. It also shows the tax number in capitals
    // and the goods name without its *category* prefix.
    EXPECT_EQ(
        run_python("import json,sys; print(json.dumps(json.load(sys.stdin), ensure_ascii=False), end='')", {},
                   call.body.toUtf8()),
        R"({"username": "shop", "password_hash": "08e334de3e54f4370bcd161dfa534c41", )"
        R"("res_data": ["2401020304050000001", "044001900111", "00000001", "20240102", "499000000001", )"
        R"("03<7*+/>", "12345678901234567890", "订单1"], )"
        R"("invoice_head_list": ["2401020304050000001", "0", null, "91110108MA01ABCD2X", "青禾文具", null, null, )"
        R"("", "远山商贸", null, null, null, null, null, null, null, "113.00", "100.00", "13.00", null, "订单1"], )"
        R"("invoice_goods_row_list": [["0", null, null, null, null, null, "钢笔", null, null, null, null, )"
        R"("100.00", null, null, null]], "xml_hash": "f1ng3r"})");
}

TEST_F(AutoInvoice, AsksTheCloudAsABrowserWould)
{
    // Set before issuing, because the software copies the code into the result that it writes.
    software.check_code = cloud_check_code;
    issue({});

    EXPECT_THAT(run(), ElementsAre(closing_report));

    const std::vector<PdfServices::Call> calls = services.calls();
    ASSERT_EQ(calls.size(), 3);
    // The query is a form and not JSON, and the date changes shape on the way: 20240102 in the
    // result is sent as 2024-01-02.
    EXPECT_EQ(calls[1].body, "jshj=113.00&fphm=00000001&fpdm=044001900111&kprq=2024-01-02&cxlx=0");
    EXPECT_EQ(calls[1].headers.size(), 17 + 1); // and the host
    EXPECT_THAT(calls[1].headers,
                IsSupersetOf(QStringList{"origin: " + installation.cloud_url, "accept-encoding: gzip, deflate",
                                         "sec-ch-ua: " + installation.cloud_brand_list}));
    EXPECT_EQ(calls[2].headers.size(), 14 + 2); // the host and the cookie
    EXPECT_THAT(calls[2].headers, Contains("sec-fetch-mode: navigate"));
}

// Invoice numbers lag behind document numbers here. The refused document 1 gets none, so documents
// 2 to 6 hold 00000001 to 00000005, and the failing answer for 00000004 hits document 5. The first
// run therefore files 4, stops at 5 and doesn't reach 6.
TEST_F(AutoInvoice, LosesNoFileInAMixedFolderAndGoesOnWhereItStopped)
{
    const MailServer server;
    software.failure = "税率不合法";
    const InvoiceRequest failed = issue({.djh = "1"});
    software.failure.clear();
    const InvoiceRequest wrong_total = issue({.djh = "2"});
    // The request's own sum no longer holds, since 100.00 + 13.00 is not 113.01. Such a document
    // is logged and stays in place, and the run goes on to the next.
    edit("备份文件/" + wrong_total.file_name(), "113.00", "113.01");
    const InvoiceRequest cut_off = issue({.djh = "3"});
    edit("备份文件/" + cut_off.file_name(), "</business><!-- end -->", "</bus");
    for (const char* djh : {"4", "5", "6"})
        issue({.djh = djh, .email = fill("buyer{}@example.com", djh)});
    services.answer("service", "00000004", 500, "余额不足");

    const QString stop = "【操作中断】从接口获取发票pdf错误。余额不足";
    EXPECT_THAT(run(), ElementsAre(stop, closing_report));
    EXPECT_THAT(log_lines("下载日志.txt"), ElementsAre("解析结果文件错误，或开具失败。回写文件/" + failed.result_name(),
                                                       "金额核对错误:回写文件/" + wrong_total.result_name(),
                                                       "读取发票xml错误：备份文件/" + cut_off.file_name(), stop));
    EXPECT_THAT(sink.texts(), testing::Not(Contains(Holds("金额核对错误"))));
    // A number is recorded before the request is checked and before the pdf is fetched: the rows
    // of 2, 3 and 5 have theirs although none of the three was filed. The first row is empty
    // because of the refusal, the last because the run stopped before it.
    EXPECT_THAT(folder.rows("SELECT invoice_number FROM invoice"),
                ElementsAre("", "00000001", "00000002", "00000003", "00000004", ""));
    EXPECT_EQ(documents(res_dir) + " | " + documents(old_res_dir), "2 3 5 6 | 1 4");
    EXPECT_EQ(documents(bak_dir) + " | " + documents(old_bak_dir), "2 3 5 6 | 1 4");

    // The second run has to pick up 5 and 6 and leave 4 alone. The recipients below cover both
    // runs, so a second mail to buyer4 would show there.
    services.answer_well("service", "00000004");
    EXPECT_THAT(run(), ElementsAre(closing_report));
    EXPECT_EQ(documents(res_dir) + " | " + documents(old_res_dir), "2 3 | 1 4 5 6");
    EXPECT_EQ(documents(bak_dir) + " | " + documents(old_bak_dir), "2 3 | 1 4 5 6");
    EXPECT_THAT(server.recipients(), ElementsAre("buyer4@example.com", "buyer5@example.com", "buyer6@example.com"));
}

// Each case lets one of the three calls go wrong and expects the same outcome: no pdf in the
// folder, and result and request still waiting. An answer that is understood as a refusal stops
// the run with its reason and the closing report. One that can't be interpreted ends the job with
// an error report and nothing after it.
TEST_F(AutoInvoice, StoresNothingButAPdf)
{
    const QString refusal = "【操作中断】从接口获取发票pdf错误。";
    const QByteArray local_file = "file://" + folder.put("local.pdf", "%PDF-1.4").toUtf8();
    const QByteArray page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>Service temporarily "
                            "unavailable</title></head><body>" +
                            QByteArray(2000, ' ') + "</body></html>";
    const QByteArray half = PdfServices::pdf_of("00000001").left(12);
    // The end marker is present but followed by 1024 zero bytes, so it no longer lies near the end
    // of the file, and the pdf counts as incomplete just like the half one.
    const QByteArray padded = PdfServices::pdf_of("00000001") + QByteArray(1024, '\0');
    const QString cut = refusal + "收到的pdf不完整（{}字节，结尾没有%%EOF）。";
    const QByteArray elsewhere = services.url_elsewhere("/api/invoice_pdf/").toUtf8();
    // The byte counts in the expected texts are of the UTF-8 body: {"error":"签名错误"} has 12 bytes
    // of ASCII and four characters of 3 bytes, which makes 24. Of a page with a title only the
    // title is quoted, and a line break in a quoted text becomes a blank.
    const struct {
        const char* call;
        int status;
        QByteArray body;
        QString stop; ///< empty for an error of the job
    } cases[] = {
        {"service", 200, "[]", "返回数据格式错误。json"},
        {"service", 200, R"({"msg":"\u5bc6\u7801\u9519"})", refusal + R"({"msg":"密码错"})"},
        {"service", 200, R"({"code":0,"data":"JVBERi0="})", refusal + R"({"code":0,"data":"JVBERi0="})"},
        {"service", 200, "<html>"},
        {"service", 200, R"({"a":)" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + R"(,"b":1})"},
        {"service", 200, R"({"code":"000"})"},
        {"service", 200, R"({"code":"000","data":""})"},
        {"service", 200, R"({"code":"000","data":"JVBERi0"})"},
        {"service", 200, PdfServices::accepted(page),
         refusal + "收到的不是pdf（2124字节）：Service temporarily unavailable"},
        {"service", 200, PdfServices::accepted(R"({"error":"签名错误"})"),
         refusal + R"(收到的不是pdf（24字节）：{"error":"签名错误"})"},
        {"service", 200, PdfServices::accepted(half), fill(cut, half.size())},
        {"service", 200, PdfServices::accepted(padded), fill(cut, padded.size())},
        {"service", 307, elsewhere, refusal + elsewhere},
        {"query", 502, "down", refusal + "down"},
        {"query", 307, elsewhere, refusal + elsewhere},
        {"query", 200, R"({"rtnCode":0,"rtnMsg":"查无此票"})", "查无此票"},
        {"query", 200, R"({"rtnMsg":"查无此票"})"},
        {"query", 200, R"({"rtnCode":"0","rtnData":[]})"},
        {"query", 200, R"({"rtnCode":"0","rtnData":{"pdfurl":")" + local_file + "\"}}"},
        {"pdf", 302, local_file, "下载pdf，网络连接错误。"}, // a redirect elsewhere is not followed
        {"pdf", 302, services.url_elsewhere("/00000001").toUtf8(), "下载pdf，网络连接错误。"},
        {"pdf", 404, "%PDF-", "下载pdf，网络连接错误。"},
        {"pdf", 200, "<html>系统繁忙\n</html>", refusal + "收到的不是pdf（26字节）：<html>系统繁忙 </html>"},
        {"pdf", 200, half, fill(cut, half.size())},
    };
    // One invoice serves the whole table. That works only because no case files it, so a case that
    // succeeded would also leave the following ones without a result to read.
    const InvoiceRequest request = issue({});
    for (const auto& [call, status, body, stop] : cases) {
        SCOPED_TRACE(body.left(80).constData());
        // The query and pdf calls are reached only with the cloud check code. The edit stays in
        // the file for later cases, and repeating it finds nothing more to replace.
        if (call != QString("service"))
            edit("回写文件/" + request.result_name(), software.check_code, cloud_check_code);
        services.answer(call, "00000001", status, body);

        if (stop.isEmpty())
            EXPECT_THAT(run(), ElementsAre(Holds(error_report)));
        else
            EXPECT_THAT(run(), ElementsAre(stop, closing_report));
        EXPECT_THAT(folder.names(invoice_pdf_dir), IsEmpty());
        // This is document 1 in each of the two folders, joined without a blank, and not a
        // document 11.
        EXPECT_EQ(documents(res_dir) + documents(bak_dir), "11");
        // The next case may fail at a later call, which it reaches only if this one answers well
        // again.
        services.answer_well(call, "00000001");
    }
    // Neither the account nor the invoice went to the other host.
    for (const PdfServices::Call& call : services.calls())
        EXPECT_THAT(call.headers, testing::Not(Contains(Holds("host: localhost")))) << call.body.left(80);
}

// The limit has to cover a call as a whole. Data is trickled at 150 ms, below the 400 ms limit, so
// a limit that started afresh with each piece of data would not run out. The bound of three limits
// leaves 1200 ms, room for a slow machine.
TEST_F(AutoInvoice, GivesUpOnAServiceThatTrickles)
{
    const InvoiceRequest request = issue({});
    ResData res_data = parse_res_file(folder.path("回写文件/" + request.result_name())).value();
    const IssuedRequest issued = parse_invoice_xml_file(folder.path("备份文件/" + request.file_name())).value();
    const PdfLogin login = make_pdf_login("shop", "abc123", installation);
    const std::chrono::milliseconds limit(400);

    for (const char* call : {"service", "query", "pdf"}) {
        SCOPED_TRACE(call);
        // The code is changed in the parsed data and not in the file, since download_pdf is called
        // directly here, without a run around it.
        if (call != QString("service"))
            res_data.check_code = cloud_check_code;
        services.trickle(call, "00000001", QByteArray(20, ' '), std::chrono::milliseconds(150));
        PdfService service(installation, login, limit);
        QElapsedTimer timer;
        timer.start();
        try {
            service.download_pdf(res_data, issued, "f1ng3r");
            ADD_FAILURE() << "no time-out";
        } catch (const HttpError& error) {
            EXPECT_EQ(error.kind(), HttpError::Kind::timeout);
        } catch (const Error& error) {
            ADD_FAILURE() << error.what();
        }
        EXPECT_LT(timer.elapsed(), 3 * limit.count());
        services.answer_well(call, "00000001");
    }
}

TEST_F(AutoInvoice, StopsAtAnAbsentCheckCodeAndWithoutAServiceAddress)
{
    // Renaming the element makes the code absent rather than empty. The service is still asked,
    // with null in its place, and only afterwards does the length of 0 stop the download.
    edit("回写文件/" + issue({}).result_name(), "JYM", "OTHER");
    EXPECT_THAT(run(), ElementsAre("【操作中断】校验码长度错误。，长度：0", closing_report));
    EXPECT_THAT(services.calls().at(0).body, Holds(R"("03<7*+/>",null,)"));

    // The result is still waiting after the stop above, so this run has an invoice to download and
    // fails for want of the address.
    installation.pdf_url.clear();
    EXPECT_THAT(run(), ElementsAre(Holds(error_report)));
}

// The numbers are chosen to share beginnings: 1234567 is a prefix of both others, and 2024-001 and
// 2024-002 agree up to the hyphen. Matching files by prefix would move the request of a document
// whose result isn't there yet.
TEST_F(AutoInvoice, TakesOnlyTheFilesOfItsOwnDocument)
{
    for (const char* djh : {"1234567", "1234567-1", "12345678"})
        issue({.djh = djh});
    // Taken out of the result folder, the result is not seen by the run, so its request must stay
    // in the backup folder.
    move_into(folder, "回写文件/" + InvoiceRequest{.djh = "1234567-1"}.result_name(), ".");
    issue({.djh = "2024-001"});
    move_into(folder, "回写文件/" + InvoiceRequest{.djh = "2024-001"}.result_name(), ".");
    software.failure = "失败";
    const InvoiceRequest failed = issue({.djh = "2024-002"});
    // The refusal now exists as xml and as txt. Both belong to the document and are set aside
    // together, hence 2024-002 twice below.
    folder.put("回写文件/" + failed.result_name().replace(".xml", ".txt"),
               encode_gbk("开具结果:0,开具失败原因:失败\r\n"));

    EXPECT_THAT(run(), ElementsAre(closing_report));
    EXPECT_EQ(documents(bak_dir), "1234567-1 2024-001");
    EXPECT_EQ(documents(old_res_dir), "1234567 12345678 2024-002 2024-002");

    move_into(folder, InvoiceRequest{.djh = "1234567-1"}.result_name(), res_dir);
    run();
    // Bringing back 1234567 must leave 1234567-1, filed by the run just before, where it is. The
    // request of 2024-001 remains because its result is still outside the result folder.
    requeue_invoice(folder, InvoiceRequest{.djh = "1234567"}.serial(), "", "no.pdf");
    EXPECT_EQ(documents(res_dir) + " | " + documents(bak_dir), "1234567 | 1234567 2024-001");
}

TEST_F(AutoInvoice, SkipsAResultWithoutItsRequestOrItsRow)
{
    const InvoiceRequest no_request = issue({.djh = "1"});
    remove_file(folder.path("备份文件/" + no_request.file_name()));
    const InvoiceRequest no_row = issue({.djh = "2"});
    // The database is new for this test, so the row of the second request has id 2.
    folder.open().run("DELETE FROM invoice WHERE id=2");

    EXPECT_THAT(run(), ElementsAre(closing_report));
    const QStringList lines{"未找到发票xml。发票请求流水号为：" + no_request.serial(),
                            "未找到xml_hash:回写文件/" + no_row.result_name()};
    EXPECT_EQ(log_lines("下载日志.txt"), lines);
    EXPECT_THAT(sink.texts(), IsSupersetOf(lines));
    EXPECT_EQ(documents(res_dir), "1 2");
}

TEST_F(AutoInvoice, LeavesTheResultThatABatchHasYetToJudge)
{
    const QString skipped = "批量导入尚未判断此结果，请先在批量导入中点击“开始”：回写文件/";
    // The two rounds cover a refusal and, with no failure set, an issued result. Both are left
    // alone as long as the document is in hand, while document 2, which was not handed over, is
    // filed in the same run.
    for (const char* failure : {"离线开票时间超限", ""}) {
        software.failure = failure;
        const InvoiceRequest in_hand = issue({.djh = "1"});
        software.failure.clear();
        InFlight(folder).hand_over(in_hand.file_name());
        issue({.djh = "2"});

        EXPECT_THAT(run(), ElementsAre(closing_report)) << failure;
        EXPECT_THAT(sink.texts(), Contains(skipped + in_hand.result_name())) << failure;
        EXPECT_EQ(documents(res_dir) + " | " + documents(old_res_dir), "1 | 2") << failure;
        EXPECT_EQ(documents(bak_dir) + " | " + documents(old_bak_dir), "1 | 2") << failure;

        // The second round issues documents 1 and 2 again, so files and rows of the first have to
        // go or they would count in its expectations.
        InFlight(folder).settle();
        for (const QString dir : {res_dir, old_res_dir, bak_dir, old_bak_dir})
            QDir(folder.path(dir)).removeRecursively();
        folder.open().run("DELETE FROM invoice");
    }
}

TEST_F(AutoInvoice, NamesThePdfAsTheLogNamesTheBuyer)
{
    const MailServer server;
    issue({.buyer = "𠮷田:商店", .email = "a@example.com"});

    run();

    // The two names differ on purpose of the check. The stored pdf keeps 𠮷, which GBK doesn't
    // have, and loses just the colon, which a file name can't hold on Windows. The renamed copy
    // lacks both. The mail carries the pdf under the stored name.
    EXPECT_THAT(folder.names(invoice_pdf_dir), ElementsAre("044001900111_00000001_𠮷田商店.pdf"));
    EXPECT_THAT(folder.names(invoice_pdf_rename_dir), ElementsAre("田商店-113.00-20240102-00000001.pdf"));
    EXPECT_EQ(server.mails().at(0).attachment_names, folder.names(invoice_pdf_dir));
    EXPECT_EQ(clock.paused().count(), 0);
}

TEST_F(AutoInvoice, MailsAnInvoiceOfUnknownFateAgainOnlyWhenTheUserHasSaidSo)
{
    const MailServer server;
    const InvoiceRequest request = issue({.email = "a@example.com"});
    issue({.djh = "2", .email = "b@example.com"});
    // Its mail went out before, and the server never gave a verdict.
    folder.open().run("UPDATE invoice SET email_send_tip=? WHERE fpqqlsh=?", mail_uncertain_text, request.serial());
    // Asked before the run, while the results still wait: of the two documents only the one marked
    // above is reported.
    const std::vector<LoggedInvoice> uncertain = uncertain_mails_of_results(folder);
    ASSERT_EQ(uncertain.size(), 1);
    EXPECT_EQ(uncertain.front().fpqqlsh, request.serial());

    EXPECT_THAT(run(), ElementsAre(Holds("\n1张发票的邮件发送结果未知，可能已送达")));
    EXPECT_THAT(server.recipients(), ElementsAre("b@example.com"));
    EXPECT_THAT(sink.texts(), Contains(Holds("。发送结果未知，邮件可能已送达，未再次发送。")));
    // Although it was not mailed, the invoice was downloaded and its result filed, so no waiting
    // result has an uncertain mail now.
    EXPECT_THAT(uncertain_mails_of_results(folder), IsEmpty());

    // Downloaded again, it goes to its buyer once the user has said so.
    const LoggedInvoice logged = *InvoiceLog(folder.database()).find(request.serial());
    // The pdf is deleted and the result brought back, which makes the invoice due again. Its
    // uncertain mark is still in the database, so the mail needs consent by serial. The recipients
    // at the end span both runs and show that b was not mailed twice.
    remove_file(folder.path(logged.pdf_path()));
    requeue_invoice(folder, logged.fpqqlsh, logged.invoice_number, logged.pdf_path());
    ASSERT_EQ(uncertain_mails_of_results(folder).size(), 1);
    context.resend_uncertain = {request.serial()};
    run();
    EXPECT_THAT(server.recipients(), ElementsAre("b@example.com", "a@example.com"));
}

TEST_F(AutoInvoice, SaysInWordsThatAnotherProgramHoldsTheDatabaseAndLosesNothing)
{
    const MailServer server;
    const InvoiceRequest request = issue({.email = "a@example.com"});
    {
        // A second connection holds a transaction for the length of this block. Leaving the block
        // releases it, and the run that follows finds the result untouched and completes it.
        Database other = folder.open();
        const Transaction lock(other);
        EXPECT_THAT(run(), ElementsAre(locked_database_text(DatabaseLocked("database is locked"))));
    }
    EXPECT_EQ(documents("回写文件"), "1");
    EXPECT_THAT(server.recipients(), IsEmpty());

    EXPECT_THAT(run(), ElementsAre(closing_report));
    EXPECT_THAT(server.recipients(), ElementsAre("a@example.com"));
}

TEST_F(AutoInvoice, KeepsTheFiledInvoiceWhenItsRequestIsIssuedAgain)
{
    const InvoiceRequest request = issue({});
    // Answers the same request once more, which yields the next invoice number. The folder is a
    // parameter because filing moves the request from the backup folder to the old one.
    const auto issue_again = [&](const char* dir) {
        software.answer(request.file_name(), read_bytes(folder.path(exchange_path(dir, request.file_name()))));
    };
    const auto invoice = [&] { return folder.rows("SELECT invoice_code,invoice_number,open_date FROM invoice"); };

    // Not filed yet, the invoice is the one of the latest result.
    services.answer("service", "00000001", 500, "忙");
    run();
    services.answer_well("service", "00000001");
    issue_again(bak_dir);
    EXPECT_THAT(run(), ElementsAre(closing_report));
    EXPECT_THAT(invoice(), ElementsAre("044001900111|00000002|20240102"));

    software.open_date = "20240105";
    issue_again(old_bak_dir);
    EXPECT_THAT(run(), ElementsAre(closing_report));
    const QString second = request.serial() + "已开具发票00000002，又收到发票00000003的结果，请在开票软件中核对。";
    EXPECT_THAT(sink.texts(), ElementsAre("读取结果文件：回写文件/" + request.result_name() + "。", second));
    EXPECT_THAT(log_lines("下载日志.txt"), Contains(second));
    EXPECT_THAT(invoice(), ElementsAre("044001900111|00000002|20240102"));
    EXPECT_THAT(folder.names(invoice_pdf_dir), ElementsAre("044001900111_00000002_远山商贸.pdf"));
    EXPECT_THAT(folder.names(res_dir), IsEmpty());
    const QString filed_result = folder.path(exchange_path(old_res_dir, request.result_name()));
    EXPECT_EQ(parse_res_file(filed_result).value().invoice_number, "00000002");
    EXPECT_EQ(folder.names(old_res_dir).size(), 2);
    EXPECT_EQ(documents(bak_dir) + " | " + documents(old_bak_dir), " | 1");

    // A download of it again brings back the result of the filed invoice, whichever of the two has the plain name, as
    // when the second result came in the other form.
    const QString pdf = exchange_path(invoice_pdf_dir, "044001900111_00000002_远山商贸.pdf");
    remove_file(folder.path(pdf));
    const QStringList set_aside = folder.names(old_res_dir);
    // The result has to be chosen by the invoice number inside it. Swapping the names puts
    // 00000003 under the plain name, so a choice by name would bring back the wrong one in the
    // second round.
    for (const bool swapped : {false, true}) {
        if (swapped) {
            const QString one = folder.path(exchange_path(old_res_dir, set_aside[0]));
            const QString other = folder.path(exchange_path(old_res_dir, set_aside[1]));
            // The swap goes through a third name because QFile::rename doesn't overwrite an
            // existing file.
            QFile::rename(one, one + ".swap");
            QFile::rename(other, one);
            QFile::rename(one + ".swap", other);
        }
        requeue_invoice(folder, request.serial(), "00000002", pdf);
        const QString brought_back = folder.names(res_dir).value(0);
        EXPECT_EQ(parse_res_file(folder.path(exchange_path(res_dir, brought_back))).value().invoice_number, "00000002")
            << swapped;
        move_into(folder, exchange_path(res_dir, brought_back), old_res_dir);
    }
}

TEST_F(AutoInvoice, LeavesAResultThatIsNotWholeWhereItIsAndSetsAsideOnlyARefusal)
{
    // Cut short a while ago, a result is not whole for good: the invoice may be issued all the same.
    const struct {
        const char* djh;
        double kept; ///< of the result, as the software has written it so far
        int seconds_ago;
    } cases[] = {{"1", 0.6, 3}, {"2", 0, 0}, {"3", 0.6, 11}, {"4", 0.6, -20}, {"5", 1, 0}};
    std::map<QString, QByteArray> whole;
    for (const auto& [djh, kept, seconds_ago] : cases) {
        software.failure = djh == QString("5") ? "税率不合法" : "";
        const QString result = "回写文件/" + issue({.djh = djh}).result_name();
        whole[djh] = read_bytes(folder.path(result));
        QFile file(folder.put(result, whole[djh].left(int(whole[djh].size() * kept))));
        // The age is counted from the test's clock. The time is set after the content is written,
        // as writing would renew it, and setFileTime needs the file open.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(clock.now().addSecs(-seconds_ago), QFileDevice::FileModificationTime));
    }

    EXPECT_THAT(run(), ElementsAre(closing_report));
    EXPECT_EQ(documents(res_dir) + " | " + documents(old_res_dir), "1 2 3 4 | 5");
    EXPECT_EQ(documents(bak_dir) + " | " + documents(old_bak_dir), "1 2 3 4 | 5");
    const QString left = "结果文件可能尚未写完，留待下次读取：回写文件/";
    const QString unreadable = "无法读取结果文件回写文件/{}：这张发票可能已经开具，没有记录，结果文件留在原处。";
    EXPECT_THAT(sink.texts(), IsSupersetOf({left + InvoiceRequest{.djh = "1"}.result_name(),
                                            left + InvoiceRequest{.djh = "2"}.result_name()}));
    for (const char* djh : {"3", "4"})
        EXPECT_THAT(sink.texts(), Contains(Holds(fill(unreadable, InvoiceRequest{.djh = djh}.result_name()))));
    EXPECT_EQ(sink.texts().filter("移动开具失败的结果文件").size(), 1) << "the refusal alone";
    EXPECT_THAT(log_lines("下载日志.txt"), Contains(left + InvoiceRequest{.djh = "2"}.result_name()));

    for (const char* djh : {"1", "2", "3", "4"})
        folder.put("回写文件/" + InvoiceRequest{.djh = djh}.result_name(), whole[djh]);
    EXPECT_THAT(run(), ElementsAre(closing_report));
    EXPECT_EQ(documents(res_dir) + " | " + documents(old_res_dir), " | 1 2 3 4 5");
    EXPECT_THAT(folder.names(invoice_pdf_dir), testing::SizeIs(4));
}

TEST_F(AutoInvoice, RecordsAndMailsWhatTheBatchFiledAsIssuedBelowOrOverAnEarlierRefusal)
{
    const MailServer server;
    // Longer than the issued result, so that one written over it leaves its tail behind.
    const QString offline = "离线开票时间超限" + QString("，请连接税务服务器上传离线发票").repeated(12);
    for (const char* djh : {"1", "2"}) {
        const bool written_over = djh == QString("2");
        const InvoiceRequest request{.djh = djh, .email = fill("buyer{}@example.com", djh)};
        request.generate(folder);
        software.failure = offline;
        software.answer(request.file_name());
        const QString path = folder.path("回写文件/" + request.result_name());
        const QByteArray refusal = read_bytes(path);
        software.failure.clear();
        // Document 1 gets the issued result below the refusal in one file. For document 2 the
        // software replaces the file, and the refusal's tail is put back by hand below.
        software.appends = !written_over;
        software.issue(request.file_name());
        if (written_over) {
            const QByteArray issued = read_bytes(path);
            ASSERT_LT(issued.size(), refusal.size());
            // Gives the file that overwriting without truncating would leave: with 700 bytes
            // written over 900, the last 200 would still be the refusal's. The assertion before it
            // makes sure that there is such a tail.
            folder.put("回写文件/" + request.result_name(), issued + refusal.mid(issued.size()));
        }
        ASSERT_EQ(fill("{} {}", get_kp_res(path).flag, get_kp_res(path).text), "1 成功") << "as the batch reads it";
    }

    EXPECT_THAT(run(), ElementsAre(closing_report));
    EXPECT_THAT(folder.rows("SELECT invoice_number FROM invoice"), ElementsAre("00000001", "00000002"));
    EXPECT_EQ(documents(res_dir) + " | " + documents(old_res_dir), " | 1 2");
    EXPECT_THAT(folder.names(invoice_pdf_dir), testing::SizeIs(2));
    EXPECT_THAT(server.recipients(), ElementsAre("buyer1@example.com", "buyer2@example.com"));
}

TEST_F(AutoInvoice, FilesAnIssuedResultInEveryEncodingThatItNames)
{
    const struct {
        const char* djh;
        const char* encoding;
        const char* declared;
    } writings[] = {{"1", "UTF-8", "utf-8"}, {"2", "UTF-8 BOM", "utf-8"}, {"3", "UTF-16LE BOM", "UTF-16"}};
    for (const auto& [djh, encoding, declared] : writings) {
        const QString result = "回写文件/" + issue({.djh = djh}).result_name();
        // The software writes GBK, so the text is decoded first. Then the declaration is changed
        // and the whole is encoded anew, so that bytes and declaration agree.
        const QString text = decode_gbk(read_bytes(folder.path(result))).value();
        folder.put(result,
                   encoded(QString(text).replace(R"(encoding="gbk")", fill(R"(encoding="{}")", declared)), encoding));
    }

    EXPECT_THAT(run(), ElementsAre(closing_report));
    EXPECT_EQ(documents(res_dir) + " | " + documents(old_res_dir), " | 1 2 3");
    EXPECT_THAT(folder.names(invoice_pdf_dir), testing::SizeIs(3));
    EXPECT_THAT(folder.rows("SELECT invoice_number FROM invoice ORDER BY invoice_number"),
                ElementsAre("00000001", "00000002", "00000003"));
}

TEST_F(AutoInvoice, EndsBetweenTwoInvoicesWhenAskedTo)
{
    issue({.djh = "1"});
    issue({.djh = "2"});
    // The run pauses after an invoice that isn't mailed, and the stop is requested in that pause.
    // Document 1 must be filed completely, and 2 must not be begun.
    clock.on_pause = [this](auto) { sink.stop = true; };
    run();
    EXPECT_EQ(documents(res_dir) + " | " + documents(old_res_dir), "2 | 1");
}

} // namespace
} // namespace teskar::test
