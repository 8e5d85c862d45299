#pragma once

#include "base/files.h"
#include "base/text.h"
#include "support/outside_programs.h"

#include <QTemporaryDir>

#include <chrono>

namespace teskar::test {

/// The stand-in for the smart-coding service and the token endpoint. It knows one account, with a quota of 100, and
/// the codes of "大米" and "柴油".
class CodeServices {
public:
    static constexpr auto username = "会计室的账号";
    static constexpr auto password = "secret-1";

    CodeServices() : server_(script, {folder_.path()}), url_(fill("http://127.0.0.1:{}", server_.port())) {}
    /// Over TLS, with the server file of a TestAuthority.
    explicit CodeServices(const QString& pem)
        : server_(script, {folder_.path(), pem}), url_(fill("https://127.0.0.1:{}", server_.port()))
    {
    }

    const QString& url() const { return url_; }

    /// From now on every request gets this body, under an error status.
    void always_reply(const QByteArray& body) const { put("reply", body); }
    void never_reply() const { always_reply({}); }

    /// Proposes these codes too: a JSON object of goods names and their arrays of codes.
    void propose(const QByteArray& codes) const { put("codes", codes); }
    /// Each search reply adds these entries, a JSON array, to its "data", though nobody asked about their names.
    void answer_unasked(const QByteArray& entries) const { put("unasked", entries); }
    /// Each reply comes one byte at a time, with this pause before each.
    void trickle(std::chrono::milliseconds pause) const
    {
        put("trickle", QByteArray::number(double(pause.count()) / 1000));
    }
    /// Each request is sent on to the same path at this address, with a 307 that carries the answer as well.
    void redirect_to(const QString& url) const { put("redirect", url.toUtf8()); }

    /// The last request's method and path, headers and body; empty if none has come since the last call.
    QString take_request() const
    {
        const QString path = folder_.filePath("request");
        const QString request = QFile::exists(path) ? QString::fromUtf8(read_bytes(path)) : QString();
        remove_file(path);
        return request;
    }

private:
    static constexpr auto script = "tests/support/code_services.py";

    void put(const QString& name, const QByteArray& contents) const { replace_file(folder_.filePath(name), contents); }

    QTemporaryDir folder_;
    PythonServer server_;
    QString url_;
};

} // namespace teskar::test
