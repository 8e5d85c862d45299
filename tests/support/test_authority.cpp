/*
 * Runs openssl to make a self-signed authority and a server certificate signed by it, and points
 * this process at the authority through an environment variable.
 */
#include "support/test_authority.h"

#include "base/files.h"
#include "support/outside_programs.h"

namespace teskar::test {

TestAuthority::TestAuthority()
{
    const auto certify = [this](const QString& name, const QStringList& options) {
        const QString path = folder_.filePath(name);
        run_program("openssl",
                    QStringList{"req", "-x509", "-nodes", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                "-subj", "/CN=" + name, "-keyout", path + ".key", "-out", path + ".crt"} +
                        options);
    };
    certify("authority", {});
    // The authority comes first, because its certificate and key sign this one.
    certify("server", {"-CA", folder_.filePath("authority.crt"), "-CAkey", folder_.filePath("authority.key"), "-addext",
                       "subjectAltName=IP:127.0.0.1", "-addext", "basicConstraints=CA:FALSE"});
    replace_file(server_pem(), read_bytes(folder_.filePath("server.key")) + read_bytes(folder_.filePath("server.crt")));
}

TestAuthority::~TestAuthority()
{
    // The folder goes with this object, so the variable must not keep naming a file in it.
    qunsetenv("SSL_CERT_FILE");
}

void TestAuthority::trust() const
{
    qputenv("SSL_CERT_FILE", folder_.filePath("authority.crt").toUtf8());
}

} // namespace teskar::test
