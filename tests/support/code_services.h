#pragma once

#include "base/files.h"
#include "base/text.h"
#include "support/outside_programs.h"

#include <QTemporaryDir>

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
    void always_reply(const QByteArray& body) const { replace_file(folder_.filePath("reply"), body); }
    void never_reply() const { always_reply({}); }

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

    QTemporaryDir folder_;
    PythonServer server_;
    QString url_;
};

} // namespace teskar::test
