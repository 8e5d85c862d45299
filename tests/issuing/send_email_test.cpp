/*
 * Mails are sent to a mail server that runs inside the test, first through send_email with the
 * fixture's settings, which answers with a tip for the user, then through smtp_send alone, which
 * answers with an SmtpOutcome or throws. A server can be given a quirk by name, which sets how it
 * misbehaves. It records the logins, mails and goodbyes it has seen, and the tests compare these
 * records with what the caller was told. A server lives only for its test or its round of a loop,
 * so the expected counts start from nothing with each new one.
 */
#include "issuing/mail_message.h"
#include "issuing/send_email.h"
#include "net/smtp_client.h"
#include "support/mail_server.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// One text stands for several causes: a wrong password, a refused greeting, a hang-up and a server
// without STARTTLS or login all end in it below.
constexpr auto login_failure = "邮件服务器登录错误。请检查网络或服务器和账号配置是否正确。";

class SendEmail : public testing::Test {
protected:
    /// The tip, or "error" if the call throws.
    QString send(const QString& to = "buyer@example.com", const QStringList& attachments = {})
    {
        try {
            const MailResult result = send_email(mail, to, folder, attachments);
            // The flag and the text must agree: sent is true exactly when the tip is the success
            // text.
            EXPECT_EQ(result.sent, result.tip == "邮件发送成功");
            return result.tip;
        } catch (const Error& error) {
            // Whichever step threw, its trace must not carry the password. The caller sees only
            // "error", so a test can't tell one thrown error from another.
            EXPECT_THAT(error.trace(), testing::Not(Holds(MailServer::password)));
            return "error";
        }
    }

    ScratchFolder folder;
    // The ideographic space before the address and the plain one after it must be gone in the
    // login and the sender. In the body they count: its leading space must arrive, and so must its
    // line with a single dot, which would end the message in SMTP if it went out bare.
    MailSettings mail{"　shop@example.com ", MailServer::host, "465",
                      MailServer::password,  "电子发票",       " 正文\n.\n见附件"};
};

TEST_F(SendEmail, ArrivesIntactOnEachPort)
{
    const MailServer server;
    // Six repeats of 26 bytes in UTF-8 make 156 before the ending, more than the 75 characters
    // that one encoded word of a header may have. The name must therefore be split, without
    // cutting the first character, which takes two QChars and four bytes.
    const QString long_name = QString("𠮷田商店 北京分店").repeated(6) + ".pdf";
    // Seven bytes repeated 40,000 times make 280,000, with a NUL, a byte that is never valid in
    // UTF-8 and a lone dot on a line. QByteArrayLiteral takes its length from the array, so the
    // leading NUL doesn't cut it short.
    const QByteArray large = QByteArrayLiteral("\0\xff\r\n.\r\n").repeated(40'000);
    folder.put("pdf/" + long_name, large);
    folder.put("a.pdf", "");
    mail.subject = QString("a电子发票𠮷 ").repeated(12);

    for (const char* port : {"465", " 587 ", "25"}) {
        mail.smtp_port = port;
        // The name in front, the full-width ＠ and the slash behind must all fall away from the
        // address. The empty attachment name is skipped: three names go in and two arrive.
        ASSERT_EQ(send("买家 buyer＠example.com/", {"pdf/" + long_name, "", "a.pdf"}), "邮件发送成功");

        // One server serves all three ports, so its lists grow from round to round and the last
        // entry is the one of this round.
        const ReceivedMail received = server.mails().back();
        EXPECT_EQ(received.port, mail.smtp_port.toInt());
        EXPECT_EQ(server.logins().back(), "shop@example.com:smtp-secret");
        EXPECT_EQ(received.sender, "shop@example.com");
        EXPECT_EQ(received.to, "buyer@example.com");
        EXPECT_EQ(received.subject, mail.subject);
        EXPECT_EQ(received.body, mail.message_body);
        EXPECT_THAT(received.attachment_names, ElementsAre(long_name, "a.pdf"));
        EXPECT_TRUE(received.attachments == QByteArrayList({large, ""}));
        // Checked on the raw bytes, since the parsed fields wouldn't show whether the header holds
        // more than the bare address in angle brackets.
        EXPECT_THAT(received.raw.left(300), Holds("From:   <shop@example.com>\r\nTo:   <buyer@example.com>\r\n"));
        // a.pdf goes last and is empty, so its header lies within the last 300 bytes. With
        // contents it would be pushed out of them.
        EXPECT_THAT(received.raw.right(300), Holds("filename=\"=?utf-8?b?YS5wZGY=?=\""));
    }
}

TEST_F(SendEmail, DoesNotConnectWithABadAddressOrPort)
{
    const MailServer server;
    // Follows the reason in each refusal of the table, so the user reads both what is wrong and
    // what is allowed.
    const QString rule = "。邮箱地址只能由英文字母、数字和.-_组成，前后用空格、标点或汉字与其他文字隔开";
    const struct {
        const char* address;
        QString reason;
    } bad_addresses[] = {
        {"li+ap@example.com", "不支持带“+”的邮箱地址"},
        {"li@example", "“li@example”不是完整的邮箱地址"},
        {"李@example.com", "“@”前紧接着“李”，没有用户名"},
        {"li@", "“li@”不是完整的邮箱地址"},
        {"li@ 网易", "“@”后没有域名"},
        {"li @corp.test", "邮箱地址中间有空格，请删去空格"},
        {"", "没有找到邮箱地址"},
    };
    for (const auto& [address, reason] : bad_addresses)
        EXPECT_EQ(send(address), "收件箱地址不正确：" + reason + rule) << address;

    // A line break in the sender would begin a command of its own in the exchange with the server.
    // This one throws, where a bad recipient gives a tip.
    mail.sender = "shop@example.com>\r\nRCPT TO:<thief@example.com";
    EXPECT_EQ(send(), "error");

    // The bad sender is still set, yet the tip names the port: the port is checked before the
    // sender. The tip also tells a number that isn't allowed from a text that is no number.
    mail.smtp_port = "2525";
    EXPECT_EQ(send(), "端口号错误，允许的端口号：25,465,587。<整数>.文本：2525");
    mail.smtp_port = "ssl";
    EXPECT_EQ(send(), "端口号错误，允许的端口号：25,465,587。<字符>.文本：ssl");
    EXPECT_THAT(server.logins(), IsEmpty());
}

TEST_F(SendEmail, MailsOnlyTheOneAddressThatTheBuyersTextHolds)
{
    const QString refused = "收件箱地址不正确：";
    const QString one_address = refused + "只能填写一个邮箱地址；地址前有姓名时，请把地址写在<>中";
    const struct {
        const char* text;
        QString outcome; ///< the address mailed, or the refusal
    } cases[] = {
        {"Li Lei <lilei@corp2.test>", "lilei@corp2.test"},
        {"\"Li, Lei\" <lilei@corp2.test>", "lilei@corp2.test"},
        {"Finance <ap@corp4.test>", "ap@corp4.test"},
        {"张三 <zhangsan@corp5.test>", "zhangsan@corp5.test"},
        {"张三zhangsan@corp5.test", "zhangsan@corp5.test"},
        {" cw3@corp3.test ", "cw3@corp3.test"},
        {"cw3＠corp3.test", "cw3@corp3.test"},
        {"财务部/ap@corp7.test", "ap@corp7.test"},
        {"ap@corp8.test（财务）", "ap@corp8.test"},
        {"Li.Lei@corp2.test", "Li.Lei@corp2.test"},
        {"ap@corp9.test <ap@corp9.test>", "ap@corp9.test"},
        {"<ap@corp9.test>；", "ap@corp9.test"},
        {"Li Lei＜lilei＠corp2.test＞", "lilei@corp2.test"},
        // Letters and digits in full width belong to the address.
        {"１２３456@corp3.test", "123456@corp3.test"},
        {"ap@corp3.tesｔ", "ap@corp3.test"},
        {"Ａp@corp3.test", "Ap@corp3.test"},
        {"ap@corp3．test", "ap@corp3.test"},
        // Set straight in the invoice table, a line end or a tab parts the words of the text.
        {"Li Lei lilei@corp2.test", "lilei@corp2.test"},
        {"Finance:ap@corp4.test", "ap@corp4.test"},
        {"13800138000\nap@corp13.test", "ap@corp13.test"},
        {"ap@corp13.test\tTom", "ap@corp13.test"},
        {"ap@corp13.test\u2028Tom", "ap@corp13.test"},
        {"Tom\u00a0ap@corp13.test", "ap@corp13.test"},
        // What the eye does not see is not there.
        {"ap\u200b@corp9.\u00adtest", "ap@corp9.test"},
        {"ap@corp6.test;cw@corp6.test", one_address},
        {"ap@corp6.test, cw@corp6.test", one_address},
        {"ap@corp6.test/cw@corp6.test", one_address},
        {"ap@corp6.testcw@corp6.test", one_address},
        {"Li <lilei@corp2.test>, cw@corp6.test", one_address},
        {"Li <lilei@corp2.test>; Han <hmm@corp2.test>", one_address},
        {"Li Lei <li+ap@corp2.test>",
         refused +
             "不支持带“+”的邮箱地址。邮箱地址只能由英文字母、数字和.-_组成，前后用空格、标点或汉字与其他文字隔开"},
        {"Li Lei <ap@corp2.test-财务>",
         refused + "邮箱地址后紧接着“-”：请删去它，或用空格把地址与其他文字隔开。"
                   "邮箱地址只能由英文字母、数字和.-_组成，前后用空格、标点或汉字与其他文字隔开"},
    };
    const MailServer server;
    for (const auto& [text, outcome] : cases) {
        const QString tip = send(text);
        // The refusals share this beginning and no address has it, so one column of the table can
        // hold either outcome.
        if (outcome.startsWith(refused)) {
            EXPECT_EQ(tip, outcome) << text;
            continue;
        }
        EXPECT_EQ(tip, "邮件发送成功") << text;
        // A failed EXPECT doesn't end the round, and without a new mail back() would show the mail
        // of an earlier text, or nothing at all on the first one.
        if (tip != "邮件发送成功")
            continue;
        EXPECT_EQ(server.mails().back().to, outcome) << text;
        EXPECT_THAT(server.mails().back().raw.left(300), Holds("To:   <" + outcome + ">\r\n")) << text;
    }
    // A refused text makes no connection.
    EXPECT_EQ(server.logins().size(), 24);
    // The table has 32 texts and its last eight are refused, which leaves 24, with one login for
    // each mail. A text added to the table may change both numbers.
    EXPECT_EQ(server.mails().size(), 24);
}

// The outcomes fall into two groups: the first five cases throw, and the last four give the login
// tip. In both, the server must end with no login and no mail on record.
TEST_F(SendEmail, GivesThePasswordOnlyToAVerifiedServer)
{
    const struct {
        const char* quirk;
        const char* host;
        const char* port;
        const char* expected;
    } cases[] = {
        {"untrusted", MailServer::host, "465", "error"},
        {"untrusted", MailServer::host, "587", "error"},
        {"", "smtp.example.com", "465", "error"},
        {"", "smtp.example.com", "25", "error"},
        {"", "x@127.0.0.1/", "465", "error"},
        {"no-starttls", MailServer::host, "587", login_failure},
        {"no-login", MailServer::host, "465", login_failure},
        {"refuses-greeting", MailServer::host, "25", login_failure},
        {"hangs-up", MailServer::host, "25", login_failure},
    };
    for (const auto& [quirk, host, port, expected] : cases) {
        SCOPED_TRACE(testing::Message() << quirk << ' ' << host << ':' << port);
        // Made anew in each round, so that the empty records below speak for this case alone.
        const MailServer server(quirk);
        mail.smtp_server = host;
        mail.smtp_port = port;
        EXPECT_EQ(send(), expected);
        EXPECT_THAT(server.logins(), IsEmpty());
        EXPECT_THAT(server.mails(), IsEmpty());
    }
}

TEST_F(SendEmail, NamesWhatWasRefused)
{
    const MailServer server;
    EXPECT_EQ(send("nobody@example.com"), "邮件发送失败");
    EXPECT_EQ(send("buyer@example.com", {"pdf/gone.pdf"}), "附件文件不存在：pdf/gone.pdf");
    mail.client_password = "wrong";
    // The same missing attachment as above, now with a wrong password: the login failure wins, so
    // attachments are looked for only after the login. A missing one still keeps the whole mail
    // back.
    EXPECT_EQ(send("buyer@example.com", {"pdf/gone.pdf"}), login_failure);
    EXPECT_THAT(server.mails(), IsEmpty());
}

TEST_F(SendEmail, CountsAsSentOnceTheDataAreAcceptedAndAsUnknownWithoutAVerdict)
{
    for (const auto& [quirk, expected] : {std::pair("drops-at-quit", mail_sent_text),
                                          {"slow-quit", mail_sent_text},
                                          {"refuses-data", "邮件发送失败"},
                                          {"mixed-verdict", "邮件发送失败"},
                                          {"drops-at-data", mail_uncertain_text},
                                          {"garbled-verdict", mail_uncertain_text}}) {
        const MailServer server(quirk);
        QStringList settled;
        // settle is handed the outcome as soon as it is known. It must come exactly once for each
        // mail, refused and uncertain ones included, with the same tip that the call returns in
        // the end.
        const auto settle = [&](const MailResult& known) {
            settled << known.tip;
            // A mail that has gone out is settled before the goodbye, which may never come.
            if (known.sent) {
                EXPECT_THAT(server.goodbyes(), IsEmpty());
            }
        };
        const MailResult result = send_email(mail, "buyer@example.com", folder, {}, {.settle = settle});
        EXPECT_EQ(result.tip, expected) << quirk;
        // Only a mail without a clear verdict is uncertain. A refused one isn't, so it can be told
        // apart from a mail that may have arrived.
        EXPECT_EQ(result.uncertain, expected == mail_uncertain_text) << quirk;
        EXPECT_THAT(settled, ElementsAre(expected)) << quirk;
    }
}

/// A message that the mail server can read.
QByteArray some_message()
{
    // The tests pass this function itself to smtp_send, not its result, so the client decides when
    // the message is built.
    return mime_bytes({.from = "a@example.com", .to = "b@example.com", .subject = "s", .body = "b"});
}

TEST(SmtpClient, WaitsLongForTheVerdictOnlyAndSaysGoodbyeAfterIt)
{
    using std::chrono::milliseconds;
    const SmtpAccount account{.host = MailServer::host, .address = "a@example.com", .password = MailServer::password};
    // The first two rows share a quirk and differ in which limit is short. With 700 ms for the
    // ordinary waits the mail is accepted, with 300 ms for the verdict it is uncertain, so the
    // verdict has a limit of its own. The rows that end with QUIT show that its answer falls under
    // the short limit and can't undo an acceptance.
    const struct {
        const char* quirk;
        milliseconds timeout;
        milliseconds data_timeout;
        SmtpOutcome expected;
    } cases[] = {
        {"slow-verdict", milliseconds(700), account.data_timeout, SmtpOutcome::accepted},
        {"slow-verdict", account.timeout, milliseconds(300), SmtpOutcome::uncertain},
        {"drops-at-data", account.timeout, account.data_timeout, SmtpOutcome::uncertain},
        {"mixed-verdict", account.timeout, account.data_timeout, SmtpOutcome::mail_refused},
        {"garbled-verdict", account.timeout, account.data_timeout, SmtpOutcome::uncertain},
        {"slow-quit", milliseconds(300), account.data_timeout, SmtpOutcome::accepted},
        {"silent-at-quit", milliseconds(300), account.data_timeout, SmtpOutcome::accepted},
    };
    for (const auto& [quirk, timeout, data_timeout, expected] : cases) {
        SCOPED_TRACE(quirk);
        const MailServer server(quirk);
        // A copy, because the rows of the table take their default limits from account.
        SmtpAccount patient = account;
        patient.timeout = timeout;
        patient.data_timeout = data_timeout;
        int accepted = 0;
        int ends = 0;
        // Before the end of the message, of which the server has no word yet.
        const auto before_end = [&] {
            EXPECT_THAT(server.mails(), IsEmpty());
            EXPECT_EQ(accepted, 0);
            ++ends;
        };
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(smtp_send(
                      patient, "b@example.com", some_message, [&] { ++accepted; }, before_end),
                  expected);
        EXPECT_EQ(ends, 1);
        // Far from the ten minutes of the verdict, which an unanswered QUIT must not be given.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
        EXPECT_EQ(accepted, expected == SmtpOutcome::accepted ? 1 : 0);
        // The server holds the message in every row, even where the client reports a refusal or
        // doesn't know. That is why a missing verdict can't be reported as a failure.
        EXPECT_EQ(server.mails().size(), 1);
        if (expected == SmtpOutcome::accepted) {
            EXPECT_EQ(server.goodbyes().size(), 1);
        }
    }
}

TEST(SmtpClient, AFailureJustBeforeTheEndOfTheMessageKeepsItFromTheServer)
{
    const MailServer server;
    const SmtpAccount account{.host = MailServer::host, .address = "a@example.com", .password = MailServer::password};
    int accepted = 0;
    // The callback before the end is the last point at which the message can be held back. What it
    // throws must come out of smtp_send unchanged, and the server must not take the unfinished
    // message for a mail.
    EXPECT_EQ(error_of([&] {
                  smtp_send(
                      account, "b@example.com", some_message, [&] { ++accepted; }, [] { throw Error("no mark"); });
              }),
              "no mark");
    EXPECT_EQ(accepted, 0);
    EXPECT_THAT(server.mails(), IsEmpty());
}

TEST(SmtpClient, AStopEndsTheExchangeAtOnceAndLeavesAMessageThatTheServerWeighsOfUnknownFate)
{
    const MailServer server("weighs");
    const SmtpAccount account{.host = MailServer::host, .address = "a@example.com", .password = MailServer::password};
    bool ended = false;
    // Asks for the stop only when the end has been announced and the server has the message. With
    // the first condition alone, the stop could fall before the server had read everything.
    const auto weighing = [&] { return ended && !server.mails().empty(); };
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(smtp_send(
                  account, "b@example.com", some_message, {}, [&] { ended = true; }, weighing),
              SmtpOutcome::uncertain);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_EQ(server.mails().size(), 1);

    // Before the end of the message, nothing has been sent.
    EXPECT_EQ(error_of([&] { smtp_send(account, "b@example.com", some_message, {}, {}, [] { return true; }); }),
              "邮件发送已停止，邮件没有发出。");
    EXPECT_EQ(server.mails().size(), 1);
}

TEST(SmtpClient, TakesNoRefusalFromALineWithoutAReplyCode)
{
    // "550x" refuses nothing: the server has broken off without an answer.
    const MailServer server("garbled-refusal");
    const SmtpAccount account{.host = MailServer::host, .address = "a@example.com", .password = MailServer::password};
    // An error about the connection, where a proper 550 would have been a refusal: a reply code is
    // three digits with a space, a hyphen or the line's end after them.
    EXPECT_THAT(error_of([&] { smtp_send(account, "b@example.com", some_message); }), Holds("邮件服务器连接失败"));
}

TEST(SmtpClient, GivesUpOnASilentServer)
{
    for (const char* quirk : {"silent", "silent-at-rcpt"}) {
        const MailServer server(quirk);
        // Only the limit for ordinary waits is short, and the one for the verdict keeps its
        // default. Both silences must run into the short one and throw.
        const SmtpAccount account{.host = MailServer::host,
                                  .address = "a@example.com",
                                  .password = MailServer::password,
                                  .timeout = std::chrono::milliseconds(100)};
        EXPECT_THAT(error_of([&] { smtp_send(account, "b@example.com", some_message); }), Holds("连接超时")) << quirk;
    }
}

} // namespace
} // namespace teskar::test
