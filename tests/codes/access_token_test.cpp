#include "base/files.h"
#include "base/text.h"
#include "codes/access_token.h"
#include "support/code_services.h"
#include "support/fake_clock.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

using namespace std::chrono_literals;

struct AccessToken : testing::Test {
    AccessToken() { clock.start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'900); }

    QString token(const QString& app_key = "key")
    {
        return get_token({"91", app_key, "a&b"}, folder, {.token_url = server.url()}, clock).value_or("none");
    }

    ScratchFolder folder;
    const QString cache = folder.path("my_token.txt");
    CodeServices server;
    FakeClock clock;
};

TEST_F(AccessToken, IsFetchedOnceAndKeptPrivatelyUntilItExpires)
{
    EXPECT_EQ(token(), "token-1");
    EXPECT_THAT(server.take_request(),
                testing::AllOf(Holds("Host: 127.0.0.1\n"), Holds("Accept-Encoding: gzip, deflate, sdch, br\n"),
                               Holds("\n\nclient_id=key&client_secret=a%26b&grant_type=client_credentials")));
    EXPECT_EQ(read_bytes(cache), R"({"access_token": "token-1", "expires_in": 3600, )"
                                 R"("scope": ["\u53d1\u7968", {"a": null}], "limit_time": 1700003600})");
    EXPECT_FALSE(QFile::permissions(cache) & (QFile::ReadGroup | QFile::ReadOther));

    clock.pause(3600s);
    EXPECT_EQ(token("another key"), "token-1");
    clock.pause(100ms);
    EXPECT_EQ(token(), "token-2");
}

TEST_F(AccessToken, ReplacesADamagedCache)
{
    int fetched = 0;
    for (const char* damaged : {"", R"({"access_token": "old")", R"({"access_token": "old", "limit_time": "never"})"}) {
        folder.put("my_token.txt", damaged);
        EXPECT_EQ(token(), fill("token-{}", ++fetched)) << damaged;
    }
}

TEST_F(AccessToken, KeepsNoUselessReply)
{
    for (const char* reply : {"<html>", R"({"expires_in": 60})", R"({"access_token": "t", "expires_in": "60"})"}) {
        server.always_reply(reply);
        EXPECT_EQ(token(), "none") << reply;
        EXPECT_FALSE(QFile::exists(cache)) << reply;
    }
}

TEST_F(AccessToken, KeepsTheDigitsOfItsNumbersAndNoLifetimeWrapsRound)
{
    for (const char* lifetime : {"18446744073709551615", "99999999999999999999"}) {
        remove_file(cache);
        const QString reply = fill(R"({"access_token": 12345678901234567890123, "expires_in": {}})", lifetime);
        server.always_reply(reply.toUtf8());
        EXPECT_EQ(token(), "12345678901234567890123") << lifetime;
        const qint64 limit = clock.now().toSecsSinceEpoch() + (qint64(1) << 60);
        EXPECT_EQ(read_bytes(cache), reply.chopped(1) + fill(R"(, "limit_time": {})", limit) + "}") << lifetime;
        server.take_request();
        clock.pause(3600s);
        EXPECT_EQ(token(), "12345678901234567890123") << lifetime;
        EXPECT_EQ(server.take_request(), "") << lifetime;
    }
}

TEST_F(AccessToken, IsNotAskedOfAnotherServer)
{
    const CodeServices elsewhere;
    server.redirect_to(elsewhere.url());
    EXPECT_EQ(token(), "none");
    EXPECT_FALSE(QFile::exists(cache));
    EXPECT_EQ(elsewhere.take_request(), "");
}

TEST(PlatformConfig, NeedsTheThreeKeysAndNeverQuotesTheSecret)
{
    const ScratchFolder folder;
    EXPECT_EQ(error_of<Refusal>([&] { get_config(folder); }), "找不到config.txt文件。");

    folder.put("config.txt", R"({"app_secret": " s", "tax_num": "91", "app_key": "k", "other": 1})");
    const PlatformCredentials read = get_config(folder);
    EXPECT_EQ(read.tax_num + read.app_key + read.app_secret, "91k s");

    for (const char* damaged : {R"({"tax_num": "91", "app_key": "k"})", R"({"app_secret": "hunter2)"}) {
        folder.put("config.txt", damaged);
        EXPECT_THAT(error_of([&] { get_config(folder); }),
                    testing::AllOf(Holds("JSON"), testing::Not(Holds("hunter2"))));
    }
}

} // namespace
} // namespace teskar::test
