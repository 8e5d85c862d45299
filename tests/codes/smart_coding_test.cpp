/*
 * Runs SmartCodingService against a local CodeServices server and checks the answers and the
 * requests it sends. The fixture points the service at that server; a test sets up the server's
 * replies, asks for codes or the quota, and compares the text that summary() and quota() make of
 * the result. Where it matters that nothing was sent, take_request() must be empty. The last test
 * needs no server: the program starts copies of itself that store codes, kills them midway and
 * looks at what the database keeps.
 */
#include "codes/goods_library.h"
#include "codes/smart_coding.h"
#include "support/code_services.h"
#include "support/outside_programs.h"
#include "support/scratch_folder.h"
#include "support/test_authority.h"
#include "support/testing.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <iostream>

namespace teskar::test {
namespace {

using testing::AllOf;
using namespace std::chrono_literals;

constexpr auto exchange_failed = "获取失败。原因：1.网络连接错误，2.接口返回数据错误。";
const SmartAccount account{CodeServices::username, CodeServices::password};

/// The quota, or the reason for the refusal.
QString quota(const SmartCodingService& service, const SmartAccount& asking = account)
{
    // Turns a Refusal into its text, so one comparison serves both outcomes. Another exception is
    // not caught and fails the test.
    try {
        return service.smart_spbm_amount(asking);
    } catch (const Refusal& refusal) {
        return refusal.text();
    }
}

QString summary(const std::optional<SmartCodes>& found)
{
    // An absent result is a failed search. A search that worked but found nothing still prints its
    // quota, such as "0".
    if (!found)
        return "failed";
    QString text = found->smart_spbm_amount;
    for (const ProposedCode& code : found->spbm_spmc_list)
        text += fill(" {}={}", code.spmc, code.spbm);
    return text;
}

struct SmartCoding : testing::Test {
    CodeServices server;
    // Must stay below server: members are built in the order of declaration, and this initializer
    // calls server.url().
    SmartCodingService service{{.smart_coding_url = server.url(), .smart_coding_user_agent = "Browser/1.0"}};
};

TEST_F(SmartCoding, AsksForAllNamesAtOnceAndTakesTheFirstProposal)
{
    // The full-width blank before the name and the blank after the password must do no harm. The
    // quotation mark in 3"钉 needs escaping in the JSON request.
    const SmartAccount padded{"　" + account.username, account.password + ' '};
    EXPECT_EQ(summary(service.my_smart_spbm(padded, {"大米", "3\"钉"})), "98 大米=1010101010000000000 3\"钉=");
    EXPECT_THAT(server.take_request(),
                AllOf(Holds("Origin: " + server.url() + '\n'), Holds("User-Agent: Browser/1.0\n"),
                      Holds("Content-Type: application/json\n")));
    EXPECT_EQ(quota(service), "98");
    // Both lengths lie on the limits, 6 and 30, and count characters: thirty 密 are 90 bytes in
    // UTF-8. The wrong-password text instead of the length one shows that they pass.
    EXPECT_EQ(quota(service, {"123456", QString(30, u'密')}), "账号或密码错误。");
}

TEST_F(SmartCoding, SendsNothingForAnUnfitAccountOrNoNames)
{
    // Lengths count after trimming: " 12345 " has seven characters but only five remain, one too
    // few. An empty password is reported before the short name "abc".
    const struct {
        SmartAccount account;
        const char* reason;
    } cases[] = {{{"abc", " "}, "获取失败。原因：账号或密码为空。"},
                 {{" 12345 ", "123456"}, "获取失败。原因：账号密码长度要求6-30位。"},
                 {{"123456", QString(31, 'x')}, "获取失败。原因：账号密码长度要求6-30位。"}};
    for (const auto& [unfit, reason] : cases) {
        EXPECT_EQ(quota(service, unfit), reason);
        EXPECT_FALSE(service.my_smart_spbm(unfit, {"大米"}));
    }
    // Asking for no names is a failure, not an empty success.
    EXPECT_FALSE(service.my_smart_spbm(account, {}));
    EXPECT_EQ(server.take_request(), "");
}

TEST_F(SmartCoding, JudgesRepliesByTheirBody)
{
    // Both calls get the same body but read the quota in different places, the search beside
    // "data" and the quota inquiry inside it, so a body that suits one fails the other. One
    // malformed entry fails the whole search, even after a good one. The last body nests 100,000
    // arrays, which must end in a failure and not in an exhausted stack.
    const struct {
        QByteArray body;
        const char *search, *quota;
    } cases[] = {
        {R"({"code":"0000","smart_spbm_amount":0,"data":[]})", "0", exchange_failed},
        {R"({"code":"0000","data":{"smart_spbm_amount":"不限"}})", "failed", "不限"},
        {R"({"code":"0000","smart_spbm_amount":1,"data":[["a",["1"]],["b",[],3]]})", "failed", exchange_failed},
        {R"({"code":"0000","smart_spbm_amount":1,"data":[["a","101"]]})", "failed", exchange_failed},
        {R"({"code":0,"msg":"欠费","smart_spbm_amount":1,"data":[]})", "failed", "接口获取数据失败。欠费"},
        {R"({"code":"1"})", "failed", exchange_failed},
        {"{}", "failed", "接口返回数据错误。"},
        {"[]", "failed", exchange_failed},
        {" Unauthorized Access\r\n", "failed", "账号或密码错误。"},
        {"<html>", "failed", exchange_failed},
        {"{\"a\":" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + ",\"b\":1}", "failed", exchange_failed},
    };
    for (const auto& reply : cases) {
        server.always_reply(reply.body);
        EXPECT_EQ(summary(service.my_smart_spbm(account, {"a"})), reply.search) << reply.body.left(80).data();
        EXPECT_EQ(quota(service), reply.quota) << reply.body.left(80).data();
    }
}

TEST_F(SmartCoding, ProposesOnlyCodesOfDigitsAndOnlyForTheNamesAsked)
{
    server.answer_unasked(R"([["丁已编码",["1020101000000000000"]],["戊已编码",[]]])");
    // The code for 面 is too long for a 64-bit integer or an exact double, so its digits must come
    // through without conversion to a number.
    server.propose(R"({"面":[10101010100000000000001],"米":[1010101010]})");
    EXPECT_EQ(summary(service.my_smart_spbm(account, {"大米", "面", "米"})),
              "97 大米=1010101010000000000 面=10101010100000000000001 米=1010101010");

    // One bad code fails the whole reply, although 大米 still has a good one. Full-width digits are
    // digits to Unicode, so the check has to accept ASCII digits alone.
    for (const char* junk : {R"("<html>")", R"("１０１")", R"("10 1")", "1.5", "-101", "null"}) {
        server.propose(QByteArray(R"({"面":[)") + junk + "]}");
        EXPECT_FALSE(service.my_smart_spbm(account, {"大米", "面"})) << junk;
    }
}

TEST_F(SmartCoding, WritesANumberQuotaInPlainDecimals)
{
    // These values catch a detour through a number type: 99999999999999999999 would round to
    // 100000000000000000000 as a double, and -18446744073709551617 is one beyond 2^64 in size.
    // Exponents are written out, so 1e-7 becomes 0.0000001.
    const struct {
        const char *number, *text;
    } cases[] = {{"98", "98"},
                 {"-0.50", "-0.5"},
                 {"25.0", "25.0"},
                 {"100000000000000000000", "100000000000000000000"},
                 {"99999999999999999999", "99999999999999999999"},
                 {"-18446744073709551617", "-18446744073709551617"},
                 {"1E20", "100000000000000000000"},
                 {"1.5E20", "150000000000000000000"},
                 {"1e-7", "0.0000001"}};
    for (const auto& [number, text] : cases) {
        server.always_reply(fill(R"({"code":"0000","smart_spbm_amount":{},"data":[]})", number).toUtf8());
        EXPECT_EQ(summary(service.my_smart_spbm(account, {"a"})), text);
        server.always_reply(fill(R"({"code":"0000","data":{"smart_spbm_amount":{}}})", number).toUtf8());
        EXPECT_EQ(quota(service), text);
    }
}

TEST_F(SmartCoding, FailsWithoutATrustedServerThatAnswers)
{
    const TestAuthority authority;
    const CodeServices secure(authority.server_pem());
    // The temporary server is gone at the end of this statement, which leaves an address where
    // nothing listens.
    const QString closed_port = CodeServices().url();
    server.never_reply();
    for (const QString& url : {closed_port, server.url(), secure.url()}) {
        const SmartCodingService failing({.smart_coding_url = url}, std::chrono::milliseconds(300));
        EXPECT_FALSE(failing.my_smart_spbm(account, {"大米"})) << url;
        EXPECT_EQ(quota(failing), exchange_failed) << url;
    }
    const SmartCodingService without_address({});
    EXPECT_FALSE(without_address.my_smart_spbm(account, {"大米"}));
    EXPECT_THAT(quota(without_address), Holds("没有设置智能编码服务的地址"));
    // Has to come before trust(): the untrusted server must not have received the account, while
    // the inquiry below does reach it.
    EXPECT_EQ(secure.take_request(), "");
    authority.trust();
    EXPECT_EQ(quota(SmartCodingService({.smart_coding_url = secure.url()})), "100");
}

TEST_F(SmartCoding, FailsAtARedirectToAnotherServer)
{
    const CodeServices elsewhere;
    // The second target is the same server under another host name.
    for (const QString& target : {elsewhere.url(), QString(elsewhere.url()).replace("127.0.0.1", "localhost")}) {
        server.redirect_to(target);
        EXPECT_FALSE(service.my_smart_spbm(account, {"大米"})) << target;
        EXPECT_EQ(quota(service), exchange_failed) << target;
    }
    EXPECT_EQ(elsewhere.take_request(), "");
}

TEST_F(SmartCoding, GivesUpOnATrickleAtItsOverallLimit)
{
    server.trickle(100ms);
    // The 100 ms of the trickle are shorter than both limits, so waiting for a silence alone would
    // not end the exchange.
    const SmartCodingService slow({.smart_coding_url = server.url()}, 1s, 500ms);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(slow.my_smart_spbm(account, {"大米"}));
    EXPECT_EQ(quota(slow), exchange_failed);
    // Covers both calls together.
    EXPECT_LT(timer.elapsed(), 3000);
}

constexpr auto victim_folder_variable = "TESKAR_SMART_CODES_FOLDER";
constexpr auto storing_mark = "storing";
constexpr auto stored_mark = "stored";

/// Stores what the service has proposed for a library of goods without codes: codes of ten digits, which the repair
/// brings to nineteen and gives their short names.
void store_as_the_victim(const ProgramFolder& folder)
{
    Database db(folder.database());
    std::vector<ProposedCode> codes;
    for (const QString& spmc : uncoded_goods_names(db))
        codes.push_back({"1010101010", spmc});
    // std::endl also flushes. Without that the mark could wait in the buffer of a pipe, and the
    // parent would time the work wrongly.
    std::cout << storing_mark << std::endl;
    store_proposed_codes(db, codes, OilCodes::keep);
    std::cout << stored_mark << std::endl;
}

/// Runs the victim on the folder, and kills it that long after it has begun to store. Returns how long it took to
/// store, or nothing if it was killed before it had stored.
std::optional<qint64> store_in_a_victim(const ScratchFolder& folder, std::optional<qint64> kill_after_us)
{
    return time_work_of_a_copy({{victim_folder_variable, folder.root()}}, storing_mark, stored_mark, kill_after_us);
}

TEST(SmartCodesStored, AreRepairedInTheSameTransactionThoughTheProgramIsKilled)
{
    // The copy runs this same test. It must leave here, or it would start further copies itself.
    if (qEnvironmentVariableIsSet(victim_folder_variable))
        return store_as_the_victim(ProgramFolder(qEnvironmentVariable(victim_folder_variable)));

    const ScratchFolder folder;
    Database db = folder.open();
    db.run("INSERT INTO spbmall (spbm, spbmjc) VALUES ('1010101010000000000', '谷物')");
    // Many rows make the storing last long enough for a kill to land inside it.
    db.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
           "INSERT INTO spbm (spmc) SELECT '货' || i FROM n");
    // DISTINCT leaves one line when all goods agree. A half-finished store shows as a second line,
    // an unrepaired one as a ten-digit code.
    const auto codes = [&] { return folder.rows("SELECT DISTINCT spbm, spbmjc FROM spbm"); };

    qint64 duration_us = store_in_a_victim(folder, std::nullopt).value();
    EXPECT_THAT(codes(), testing::ElementsAre("1010101010000000000|谷物"));

    // One kill in each of four equal shares of the work. One that comes too late does not count.
    constexpr int kills = 4;
    int done = 0;
    for (int tries = 0; done < kills && tries < 20; ++tries) {
        db.run("UPDATE spbm SET spbm = NULL, spbmjc = NULL");
        // With one kill done, a random 0.5 and 80,000 µs of work, this is 1.5 / 4 * 80,000 =
        // 30,000 µs, inside the second quarter.
        const auto moment = qint64((done + QRandomGenerator::global()->generateDouble()) / kills * double(duration_us));
        if (store_in_a_victim(folder, moment)) {
            // The copy finished first, so the estimate was too long: 80,000 µs become 64,000, and
            // the same quarter is tried again.
            duration_us = duration_us * 4 / 5;
            continue;
        }
        ++done;
        // Both states are right, since the kill may fall before or after the commit. A mixture is
        // not.
        EXPECT_THAT(codes(),
                    testing::AnyOf(testing::ElementsAre("NULL|NULL"), testing::ElementsAre("1010101010000000000|谷物")))
            << "killed " << moment << " µs after it began to store";
    }
    EXPECT_EQ(done, kills);
}

} // namespace
} // namespace teskar::test
