/*
 * Turns a request into one or more libcurl exchanges and returns the last reply. The public calls
 * hand a body and a default content type to perform(), which checks the address, follows redirects
 * itself and calls transfer() once per hop. All hops share one deadline and one handle, whose
 * cookies last from request to request, while transfer() sets the other options afresh. A libcurl
 * failure becomes an HttpError; a status such as 404 is returned as a reply.
 */
#include "net/http_client.h"

#include "base/text.h"
#include "net/curl_handle.h"

#include <QUrl>

#include <algorithm>
#include <chrono>

namespace teskar {
namespace {

constexpr long max_redirects = 30;
/// Far above any invoice, and it keeps a compressed reply from filling the memory.
constexpr int max_body_size = 64 << 20;

std::size_t receive(char* data, std::size_t /*one*/, std::size_t size, void* user)
{
    QByteArray& body = *static_cast<QByteArray*>(user);
    // Taking fewer bytes than offered makes libcurl end the transfer with a write error, which
    // kind_of() reports as connection. A body of exactly 64 MiB still passes.
    if (body.size() + size > max_body_size)
        return 0;
    body.append(data, static_cast<int>(size));
    return size;
}

CurlList header_lines(const HttpFields& headers, const char* content_type)
{
    CurlList lines;
    for (const auto& [name, value] : headers) {
        const QByteArray line = (name + ": " + value).toUtf8();
        // A line break would end this header early and turn the rest of the value into further
        // header lines.
        if (line.contains('\r') || line.contains('\n'))
            throw Error(fill("请求头 {} 不能包含换行。", name));
        lines.append(line);
    }
    const auto names_type = [](const auto& field) { return field.first.toLower() == "content-type"; };
    if (content_type && std::ranges::none_of(headers, names_type))
        lines.append(QByteArray("Content-Type: ") + content_type);
    // A name with nothing after the colon removes libcurl's own header, so a large body goes out
    // without waiting for a 100 Continue.
    lines.append("Expect:");
    return lines;
}

QByteArray form_encoded(const QString& text)
{
    // The space is exempt from encoding so that it can become a plus, while a real plus is already
    // %2B by then: "a b+c" gives "a+b%2Bc".
    return QUrl::toPercentEncoding(text, " ").replace(' ', '+');
}

/// The address in ASCII, as it goes on the wire.
QString checked_address(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "http" && url.scheme() != "https"))
        throw HttpError(HttpError::Kind::bad_address, fill("“{}”不是可用的网址。", address));
    return url.toString(QUrl::FullyEncoded);
}

int default_port(const QUrl& url)
{
    return url.scheme() == "https" ? 443 : 80;
}

/// Whether a redirect to `target` stays with the server that the request was addressed to.
bool same_server(const QUrl& origin, const QUrl& target)
{
    return target.scheme() == origin.scheme() && target.host() == origin.host() &&
           target.port(default_port(target)) == origin.port(default_port(origin));
}

/// Whether the request that follows this redirect keeps its method and body; the others become a GET, as browsers do.
bool keeps_the_body(int status)
{
    return status == 307 || status == 308;
}

HttpError::Kind kind_of(CURLcode code)
{
    if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT)
        return HttpError::Kind::bad_address;
    if (SilenceWatch::timed_out(code))
        return HttpError::Kind::timeout;
    return HttpError::Kind::connection;
}

} // namespace

HttpClient::HttpClient() : curl_(std::make_unique<CurlHandle>())
{
    curl_->set(CURLOPT_COOKIELIST, ""); // starts the cookie engine
}

HttpClient::~HttpClient() = default;

HttpReply HttpClient::get(const HttpRequest& request)
{
    return perform(request, nullptr, nullptr);
}

HttpReply HttpClient::post_json(const HttpRequest& request, const QByteArray& json)
{
    return perform(request, &json, "application/json");
}

HttpReply HttpClient::post_form(const HttpRequest& request, const HttpFields& form)
{
    QByteArrayList pairs;
    for (const auto& [name, value] : form)
        pairs << form_encoded(name) + '=' + form_encoded(value);
    const QByteArray body = pairs.join('&');
    return perform(request, &body, "application/x-www-form-urlencoded");
}

void HttpClient::forget_cookies()
{
    curl_->set(CURLOPT_COOKIELIST, "ALL");
}

HttpReply HttpClient::perform(const HttpRequest& request, const QByteArray* body, const char* content_type)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + request.limit;
    QString address = checked_address(request.url);
    const QUrl origin(address);
    for (long redirects = 0;; ++redirects) {
        // Rounds down to whole milliseconds, so less than one counts as expired; passed on as 0,
        // it would mean no limit to libcurl.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds::zero())
            throw HttpError(HttpError::Kind::timeout, "连接超时。");
        QString redirect;
        HttpReply reply = transfer(request, address, body, content_type, left, redirect);
        // The comparison is with the first address, not the previous hop, so a chain cannot drift
        // to another server step by step.
        if (redirect.isEmpty() || !same_server(origin, QUrl(redirect)))
            return reply;
        if (redirects == max_redirects)
            throw HttpError(HttpError::Kind::connection,
                            fill("服务转发请求的次数过多（超过{}次），请求没有完成。", max_redirects));
        if (!keeps_the_body(reply.status)) {
            body = nullptr;
            content_type = nullptr;
        }
        address = redirect;
    }
}

HttpReply HttpClient::transfer(const HttpRequest& request, const QString& address, const QByteArray* body,
                               const char* content_type, std::chrono::milliseconds limit, QString& redirect)
{
    CurlHandle& curl = *curl_;
    // Clears the previous hop's POST body, without which a redirect that becomes a GET would be
    // sent as a POST again.
    curl.reset();
    curl.set(CURLOPT_URL, address);
    curl.set(CURLOPT_PROTOCOLS_STR, "http,https");
    curl.set(CURLOPT_ACCEPT_ENCODING, "");
    curl.set(CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));

    // libcurl keeps only a pointer to this list, so it has to live until perform() returns.
    const CurlList headers = header_lines(request.headers, content_type);
    curl.set(CURLOPT_HTTPHEADER, headers.get());
    if (request.login) {
        curl.set(CURLOPT_USERNAME, request.login->user);
        curl.set(CURLOPT_PASSWORD, request.login->password);
    }
    if (body) {
        // The explicit size lets a body contain zero bytes, the first of which libcurl would
        // otherwise take for its end.
        curl.set(CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        curl.set(CURLOPT_POSTFIELDS, body->constData());
    }

    QByteArray received;
    curl.set(CURLOPT_WRITEFUNCTION, &receive);
    curl.set(CURLOPT_WRITEDATA, &received);
    SilenceWatch silence(request.timeout);
    silence.watch(curl);

    if (const CURLcode code = curl.perform(); code != CURLE_OK)
        throw HttpError(kind_of(code), curl.reason(code));
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // Stays null unless the reply is a redirect; libcurl gives the target as an absolute address
    // even if the server sent a relative one.
    const char* location = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
    redirect = location ? QString::fromUtf8(location) : QString();
    return {static_cast<int>(status), received};
}

QString service_url(const QString& base_url, const QString& path)
{
    if (base_url.isEmpty())
        throw HttpError(HttpError::Kind::connection, "安装设置中没有填写该服务的地址。");
    // Drops one trailing slash, since the path brings its own: "base/" and "/x" give "base/x".
    return (base_url.endsWith('/') ? base_url.chopped(1) : base_url) + path;
}

} // namespace teskar
