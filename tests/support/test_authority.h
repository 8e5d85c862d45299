#pragma once

#include <QTemporaryDir>

namespace teskar::test {

/// A new certificate authority, and a server certificate from it for 127.0.0.1 (and for no name).
class TestAuthority {
public:
    TestAuthority();
    ~TestAuthority();

    /// Makes the program's clients trust this authority for as long as it lives.
    void trust() const;
    /// The server's key and certificate in one file.
    QString server_pem() const { return folder_.filePath("server.pem"); }

private:
    QTemporaryDir folder_;
};

} // namespace teskar::test
