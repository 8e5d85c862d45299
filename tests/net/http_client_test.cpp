/*
 * Checks HttpClient against a local Python server that sends back the request it received, so the
 * tests can look for the request line, headers and body in the reply. Special paths make it
 * redirect, pack, fail or stall. A reply with an error status counts as a reply; HttpError is for
 * requests that got none, and its kind says why. Each test starts a server of its own, and tests
 * that hold on to one client also show what it carries from request to request.
 */
#include "net/http_client.h"
#include "support/outside_programs.h"
#include "support/test_authority.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

using testing::AllOf;
using Kind = HttpError::Kind;

constexpr auto echo_service = "tests/net/echo_service.py";

// The kind of the failure, or nullopt if a reply came. A new client for each call keeps cookies
// and connections of earlier requests out of it.
std::optional<Kind> failure_of(const HttpRequest& request)
{
    try {
        HttpClient().get(request);
    } catch (const HttpError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(HttpClient, SendsFormsJsonHeadersAndLogins)
{
    const PythonServer server(echo_service);
    HttpClient client;
    // The slash that ends the base address and the one that begins "/api/" become one. The colon
    // in the password must survive: the login is encoded as "user:a:b". In the form, a space
    // becomes "+", so a real "+" has to become "%2B", and the fields keep their order, z before a.
    const HttpRequest request{service_url(server.url() + '/', "/api/"), {{"X-Name", "值"}}, {{"user", "a:b"}}};
    EXPECT_THAT(QString(client.post_form(request, {{"z", "煤 &+"}, {"a", ""}}).body),
                AllOf(Holds("POST /api/ "), Holds("X-Name:"), Holds("Basic dXNlcjphOmI="),
                      Holds("application/x-www-form-urlencoded"), Holds("\n\nz=%E7%85%A4+%26%2B&a=")));

    // Sent with the same client but without a login, to show that the login of the request before
    // does not stick to it.
    const HttpReply reply = client.post_json({server.url() + "/broken"}, "{}");
    EXPECT_EQ(reply.status, 500);
    EXPECT_THAT(QString(reply.body), AllOf(Holds("application/json"), Holds("\n\n{}"), testing::Not(Holds("Basic"))));
}

TEST(HttpClient, FollowsRedirectsWithCookiesAndUnpacks)
{
    const PythonServer server(echo_service);
    HttpClient client;
    // The request to /there must carry the cookie that was set on the way.
    EXPECT_THAT(QString(client.get({server.url() + "/redirect?/there"}).body),
                AllOf(Holds("GET /there"), Holds("visit=1")));
    for (const char* encoding : {"gzip", "deflate", "br"})
        EXPECT_EQ(client.get({server.url() + "/packed?" + encoding}).body, "packed") << encoding;

    // Only 307 and 308 ask for the same request again; after the others a form or JSON is not posted twice.
    EXPECT_THAT(QString(client.post_json({server.url() + "/redirect307?/there"}, "{\"a\":1}").body),
                AllOf(Holds("POST /there"), Holds("\n\n{\"a\":1}")));
    // After a plain redirect the request goes on as a GET without its body.
    EXPECT_THAT(QString(client.post_json({server.url() + "/redirect?/there"}, "{\"a\":1}").body),
                AllOf(Holds("GET /there"), testing::Not(Holds("{\"a\":1}"))));
}

TEST(HttpClient, FollowsThirtyRedirectsOnTheSameServerAndSaysWhenThereAreMore)
{
    const PythonServer server(echo_service);
    // Nests the targets, so that every answer takes off one layer: chain(2) asks for
    // "/redirect?/redirect?/there".
    const auto chain = [&](int redirects) {
        QString target = "/there";
        for (int redirect = 0; redirect < redirects; ++redirect)
            target = "/redirect?" + target;
        return HttpRequest{server.url() + target};
    };
    HttpClient client;
    // Thirty redirects are the most that are followed; 31 must end in an error, not in the last
    // redirect as a reply.
    EXPECT_THAT(QString(client.get(chain(30)).body), Holds("GET /there"));
    try {
        client.get(chain(31));
        ADD_FAILURE() << "no error";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.kind(), Kind::connection);
        EXPECT_EQ(error.text(), "服务转发请求的次数过多（超过30次），请求没有完成。");
    }
}

TEST(HttpClient, FollowsNoRedirectAwayFromTheServerOfTheRequest)
{
    const PythonServer server(echo_service);
    // Each target differs from the server in one part of its address, or is no web address at all.
    // "localhost" leads to the same machine, but the names are compared, not where they lead.
    const QString elsewhere[] = {server.url().replace("127.0.0.1", "localhost") + "/there", // another host
                                 "http://127.0.0.1:1/there",                                // another port
                                 server.url("https") + "/there",                            // another scheme
                                 "file:///etc/hostname"};
    HttpClient client;
    for (const QString& target : elsewhere) {
        // A 307 asks for the same request again, so following it could hand the body and the login
        // to a stranger. The client returns the redirect itself as the reply instead.
        const HttpRequest request{.url = server.url() + "/redirect307?" + target, .login = {{"user", "secret"}}};
        const HttpReply reply = client.post_json(request, "{}");
        EXPECT_EQ(reply.status, 307) << target;
        EXPECT_EQ(reply.body, "") << target;
    }
}

TEST(HttpClient, TellsWhyNoReplyCame)
{
    const PythonServer server(echo_service);
    EXPECT_EQ(failure_of({"file:///etc/hostname"}), Kind::bad_address);
    EXPECT_EQ(failure_of({"no address"}), Kind::bad_address);
    // `timeout` bounds the silence and `limit` the whole transfer. Both end in the same kind of
    // error.
    EXPECT_EQ(failure_of({.url = server.url() + "/silent", .timeout = std::chrono::milliseconds(50)}), Kind::timeout);
    // A byte now and then keeps a transfer from falling silent, but not within its limit.
    EXPECT_EQ(failure_of({.url = server.url() + "/trickle", .limit = std::chrono::milliseconds(500)}), Kind::timeout);
    EXPECT_EQ(failure_of({"http://127.0.0.1:1/"}), Kind::connection);
    EXPECT_THROW(service_url("", "/api/"), HttpError);
}

TEST(HttpClient, VerifiesTheCertificateAndTheName)
{
    const TestAuthority authority;
    const PythonServer server(echo_service, {authority.server_pem()});
    // Must come before trust(): the certificate is refused while its authority is unknown and
    // accepted right after. The last request shows that trust is not enough, as the certificate
    // does not cover the name "localhost".
    EXPECT_EQ(failure_of({server.url("https")}), Kind::connection);
    authority.trust();
    EXPECT_EQ(failure_of({server.url("https")}), std::nullopt);
    EXPECT_EQ(failure_of({server.url("https").replace("127.0.0.1", "localhost")}), Kind::connection);
}

} // namespace
} // namespace teskar::test
