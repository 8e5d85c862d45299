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
        timeout,
        connection ///< unreachable, refused, not trusted or broken off; also a service without an address
    };

    HttpError(Kind kind, const QString& text, std::source_location where = std::source_location::current())
        : Error(text, where), kind_(kind)
    {
    }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// A blocking client that follows redirects, keeps the cookies of its own requests, and verifies TLS.
/// It speaks only http and https. Every call throws HttpError when no reply arrives.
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

    std::unique_ptr<CurlHandle> curl_;
};

/// The address of `path` at a service of the installation. Throws HttpError (connection) if the service has none.
QString service_url(const QString& base_url, const QString& path);

} // namespace teskar
