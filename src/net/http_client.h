#pragma once

#include "base/error.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace teskar {

class CurlHandle;

/// Names and values, sent in this order.
using HttpFields = std::vector<std::pair<QString, QString>>;

struct HttpRequest {
    struct Login {
        QString user;
        QString password;
    };

    QString url;
    HttpFields headers;
    std::optional<Login> login; ///< basic authentication
    /// How long the server may take to accept the connection, and how long it may then stay silent.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    /// How long the whole request may take, its redirects included, however steadily the server trickles.
    std::chrono::milliseconds limit = std::chrono::seconds(120);
};

struct HttpReply {
    int status = 0;
    QByteArray body; ///< decompressed
};

/// No reply arrived. Any status is a reply.
class HttpError : public Error {
public:
    enum class Kind {
        bad_address, ///< not an http or https address
        timeout,     ///< silent for too long, or past the request's limit
        connection   ///< unreachable, refused, untrusted, broken off or redirected too often; no service address
    };

    HttpError(Kind kind, const QString& text, std::source_location where = std::source_location::current())
        : Error(text, where), kind_(kind)
    {
    }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// A blocking client that keeps the cookies of its own requests and verifies TLS. It speaks only http and https.
/// It follows a redirect only to the scheme, host and port of the request's address: a redirect elsewhere, which
/// would carry the request's login, body or cookies to another server, is not followed, and its reply is returned.
/// Every call throws HttpError when no reply arrives, and when the server goes on redirecting past a limit.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpReply get(const HttpRequest& request);
    /// The content type is "application/json" unless the request's headers name one.
    HttpReply post_json(const HttpRequest& request, const QByteArray& json);
    HttpReply post_form(const HttpRequest& request, const HttpFields& form);

    /// The next request starts afresh, though it may use a connection that is still open.
    void forget_cookies();

private:
    HttpReply perform(const HttpRequest& request, const QByteArray* body, const char* content_type);
    /// One exchange with the server, without following a redirect.
    HttpReply transfer(const HttpRequest& request, const QString& address, const QByteArray* body,
                       const char* content_type, std::chrono::milliseconds limit, QString& redirect);

    std::unique_ptr<CurlHandle> curl_;
};

/// The address of `path` at a service of the installation. Throws HttpError (connection) if the service has none.
QString service_url(const QString& base_url, const QString& path);

} // namespace teskar
