#include "net/smtp_client.h"

#include "base/error.h"
#include "base/text.h"
#include "net/curl_handle.h"

#include <QUrl>

#include <algorithm>
#include <sstream>

namespace teskar {
namespace {

constexpr int goodbye = 221;
constexpr int login_accepted = 235;
constexpr int first_refusal = 400;

/// How far the exchange has come. libcurl's result alone does not tell a refusal from a broken line.
struct Exchange {
    const SmtpAccount& account;
    const std::function<QByteArray()>& compose;
    const std::function<void()>& on_accepted;
    const std::function<void()>& before_end;
    SilenceWatch silence;
    int last_reply = 0;
    bool logged_in = false;
    bool login_skipped = false;
    bool whole_message_sent = false;
    bool awaiting_verdict = false; ///< the whole message has gone, and the server has not answered its end yet
    bool message_accepted = false;
    bool message_refused = false;
    std::istringstream message{};
    std::exception_ptr caller_error; ///< of `compose`, `before_end` or `on_accepted`
};

/// Runs one of the caller's steps. What it throws is kept for the caller, and then the transfer has to stop: false.
bool caller_step(Exchange& exchange, const std::function<void()>& step)
{
    try {
        if (step)
            step();
        return true;
    } catch (...) {
        exchange.caller_error = std::current_exception();
        return false;
    }
}

/// The reply code that the line begins with: three digits, the first of them 2 to 5, and then the end of the code.
/// 0 if it begins with none, as "250x" does.
int reply_code(const QByteArray& line)
{
    const auto digit = [&](int at, char first, char last) {
        return line.size() > at && line[at] >= first && line[at] <= last;
    };
    const bool ended = line.size() == 3 || (line.size() > 3 && QByteArray(" -\r\n").contains(line[3]));
    return digit(0, '2', '5') && digit(1, '0', '9') && digit(2, '0', '9') && ended ? line.left(3).toInt() : 0;
}

/// The first line of the answer to the end of the message decides its fate, whatever the lines after it say. A line
/// without a reply code decides nothing: the server may have taken the message, so it stays of unknown fate, and the
/// transfer has to stop (false).
bool take_verdict(Exchange& exchange, int reply)
{
    exchange.awaiting_verdict = false;
    exchange.silence.allow(exchange.account.timeout);
    if (reply == 0)
        return false;
    if (reply >= 300) {
        exchange.message_refused = true;
        return true;
    }
    exchange.message_accepted = true;
    return caller_step(exchange, exchange.on_accepted);
}

std::size_t note_reply(char* line, std::size_t /*one*/, std::size_t size, void* user)
{
    auto& exchange = *static_cast<Exchange*>(user);
    const int reply = reply_code(QByteArray(line, static_cast<int>(size)));
    exchange.silence.restart();
    // The answer to QUIT must not hide the refusal that led to it.
    if (reply != 0 && reply != goodbye)
        exchange.last_reply = reply;
    if (exchange.awaiting_verdict && !take_verdict(exchange, reply))
        return 0;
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
    if (!caller_step(exchange, [&] { exchange.message.str(exchange.compose().toStdString()); }))
        return CURL_PREREQFUNC_ABORT;
    exchange.silence.restart();
    return CURL_PREREQFUNC_OK;
}

std::size_t read_message(char* buffer, std::size_t size, std::size_t count, void* user)
{
    auto& exchange = *static_cast<Exchange*>(user);
    const std::streamsize read = exchange.message.readsome(buffer, static_cast<std::streamsize>(size * count));
    // The end of the message follows, and then the long wait for the server's verdict.
    if (read == 0 && !exchange.whole_message_sent) {
        if (!caller_step(exchange, exchange.before_end))
            return CURL_READFUNC_ABORT;
        exchange.whole_message_sent = true;
        exchange.awaiting_verdict = true;
        exchange.silence.allow(exchange.account.data_timeout);
    }
    return static_cast<std::size_t>(read);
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

SmtpOutcome smtp_send(const SmtpAccount& account, const QString& recipient, const std::function<QByteArray()>& compose,
                      const std::function<void()>& on_accepted, const std::function<void()>& before_end,
                      const std::function<bool()>& stop_requested)
{
    Exchange exchange{.account = account,
                      .compose = compose,
                      .on_accepted = on_accepted,
                      .before_end = before_end,
                      .silence = SilenceWatch(account.timeout, stop_requested)};
    CurlList recipients;
    recipients.append(envelope_address(recipient).toLatin1());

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
    // So that QUIT is said within this transfer, where the watch bounds the wait for its answer. A kept connection
    // would say it later, from a handle of libcurl's own with none of these options.
    curl.set(CURLOPT_FORBID_REUSE, 1L);
    // libcurl's own limit for every answer, which has to allow the longest; the watch keeps the others shorter.
    curl.set(CURLOPT_SERVER_RESPONSE_TIMEOUT,
             static_cast<long>(
                 std::chrono::ceil<std::chrono::seconds>(std::max(account.timeout, account.data_timeout)).count()));
    set_callbacks(curl, exchange);
    exchange.silence.watch(curl);

    const CURLcode code = curl.perform();
    if (exchange.caller_error)
        std::rethrow_exception(exchange.caller_error);
    // Only the verdict tells: libcurl judges a reply by its last line, and takes a transfer that ended well for a mail
    // that was taken.
    if (exchange.message_accepted)
        return SmtpOutcome::accepted;
    if (exchange.message_refused)
        return SmtpOutcome::mail_refused;
    if (exchange.whole_message_sent)
        return SmtpOutcome::uncertain;
    if (exchange.silence.stopped())
        throw Error("邮件发送已停止，邮件没有发出。");
    if (!exchange.logged_in && login_was_refused(code, exchange))
        return SmtpOutcome::login_refused;
    if (exchange.last_reply >= first_refusal)
        return SmtpOutcome::mail_refused;
    throw Error("邮件服务器连接失败：" + curl.reason(code));
}

} // namespace teskar
