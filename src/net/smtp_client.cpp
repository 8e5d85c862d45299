#include "net/smtp_client.h"

#include "base/error.h"
#include "base/text.h"
#include "net/curl_handle.h"

#include <QUrl>

#include <sstream>

namespace teskar {
namespace {

constexpr int goodbye = 221;
constexpr int login_accepted = 235;
constexpr int first_refusal = 400;

/// How far the exchange has come. libcurl's result alone does not tell a refusal from a broken line.
struct Exchange {
    const std::function<QByteArray()>& compose;
    SilenceWatch silence;
    int last_reply = 0;
    bool logged_in = false;
    bool login_skipped = false;
    std::istringstream message{};
    std::exception_ptr compose_error;
};

std::size_t note_reply(char* line, std::size_t /*one*/, std::size_t size, void* user)
{
    auto& exchange = *static_cast<Exchange*>(user);
    // The answer to QUIT must not hide the refusal that led to it.
    if (const int reply = QByteArray(line, static_cast<int>(size)).left(3).toInt(); reply != goodbye)
        exchange.last_reply = reply;
    exchange.silence.restart();
    return size;
}

/// Runs between the login and the envelope. Where a server offers no login, libcurl would go on without one.
int prepare_message(void* user, char* /*ip*/, char* /*local_ip*/, int /*port*/, int /*local_port*/)
{
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.logged_in = exchange.last_reply == login_accepted;
    exchange.login_skipped = !exchange.logged_in;
    if (exchange.login_skipped)
        return CURL_PREREQFUNC_ABORT;
    try {
        exchange.message.str(exchange.compose().toStdString());
    } catch (...) {
        exchange.compose_error = std::current_exception();
        return CURL_PREREQFUNC_ABORT;
    }
    exchange.silence.restart();
    return CURL_PREREQFUNC_OK;
}

std::size_t read_message(char* buffer, std::size_t size, std::size_t count, void* user)
{
    return static_cast<Exchange*>(user)->message.readsome(buffer, static_cast<std::streamsize>(size * count));
}

QString server_url(const SmtpAccount& account)
{
    QUrl url;
    url.setScheme(account.tls == SmtpAccount::Tls::implicit ? "smtps" : "smtp");
    url.setHost(account.host);
    url.setPort(account.port);
    // The path is the name given in EHLO. The computer's own may be Chinese, which servers refuse.
    url.setPath("/[127.0.0.1]");
    if (!url.isValid() || url.host().isEmpty())
        throw Error(fill("“{}”不是可用的邮件服务器地址。", account.host));
    return url.toString(QUrl::FullyEncoded);
}

/// An address goes into commands and headers as it stands, so it must not be able to end one.
QString envelope_address(const QString& address)
{
    static const QRegularExpression unfit("[^ -~]|[<>]");
    if (address.contains(unfit))
        throw Error(fill("邮箱地址“{}”含有无法发送的字符。", address));
    return '<' + address + '>';
}

bool login_was_refused(CURLcode code, const Exchange& exchange)
{
    const bool no_greeting = exchange.last_reply == 0 && (code == CURLE_RECV_ERROR || code == CURLE_WEIRD_SERVER_REPLY);
    return no_greeting || exchange.login_skipped || exchange.last_reply >= first_refusal ||
           code == CURLE_USE_SSL_FAILED || code == CURLE_LOGIN_DENIED;
}

void set_callbacks(CurlHandle& curl, Exchange& exchange)
{
    curl.set(CURLOPT_HEADERFUNCTION, &note_reply);
    curl.set(CURLOPT_HEADERDATA, &exchange);
    curl.set(CURLOPT_PREREQFUNCTION, &prepare_message);
    curl.set(CURLOPT_PREREQDATA, &exchange);
    curl.set(CURLOPT_READFUNCTION, &read_message);
    curl.set(CURLOPT_READDATA, &exchange);
}

} // namespace

SmtpOutcome smtp_send(const SmtpAccount& account, const QString& recipient, const std::function<QByteArray()>& compose)
{
    Exchange exchange{.compose = compose, .silence = SilenceWatch(account.timeout)};
    CurlList recipients;
    recipients.append(envelope_address(recipient).toLatin1());

    // After an accepted message, QUIT is sent only when the handle goes, so it cannot change the outcome.
    CurlHandle curl;
    curl.set(CURLOPT_URL, server_url(account));
    curl.set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl.set(CURLOPT_USERNAME, account.address);
    curl.set(CURLOPT_PASSWORD, account.password);
    // Left to itself, libcurl takes any login name with "@" for a Kerberos one.
    curl.set(CURLOPT_LOGIN_OPTIONS, "AUTH=PLAIN;AUTH=LOGIN;AUTH=CRAM-MD5");
    curl.set(CURLOPT_MAIL_FROM, envelope_address(account.address));
    curl.set(CURLOPT_MAIL_RCPT, recipients.get());
    curl.set(CURLOPT_UPLOAD, 1L);
    // Bounds the wait for the answer to QUIT, during which the callbacks are silent.
    curl.set(CURLOPT_SERVER_RESPONSE_TIMEOUT,
             static_cast<long>(std::chrono::ceil<std::chrono::seconds>(account.timeout).count()));
    set_callbacks(curl, exchange);
    exchange.silence.watch(curl);

    const CURLcode code = curl.perform();
    if (code == CURLE_OK)
        return SmtpOutcome::accepted;
    if (exchange.compose_error)
        std::rethrow_exception(exchange.compose_error);
    if (!exchange.logged_in && login_was_refused(code, exchange))
        return SmtpOutcome::login_refused;
    if (exchange.last_reply >= first_refusal)
        return SmtpOutcome::mail_refused;
    throw Error("邮件服务器连接失败：" + curl.reason(code));
}

} // namespace teskar
