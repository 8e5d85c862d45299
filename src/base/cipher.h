#pragma once

#include <QByteArray>
#include <QString>

namespace teskar {

/// The cipher of the passwords in the database: AES in ECB mode, PKCS#7 padding, Base64.
/// Existing databases hold this form, so it must not change.
class EncryptData {
public:
    /// Throws Error unless the key has 16, 24 or 32 bytes.
    explicit EncryptData(const QString& key);

    QString encrypt(const QString& text) const;
    /// Throws Error if `stored` was not made with this key, as far as that can be told.
    QString decrypt(const QString& stored) const;

    /// The column value of a password: an empty one is stored empty.
    QString to_stored(const QString& password) const { return password.isEmpty() ? QString() : encrypt(password); }
    QString from_stored(const QString& stored) const { return stored.isEmpty() ? QString() : decrypt(stored); }

private:
    QByteArray key_;
};

/// Digests of the text's UTF-8 bytes, in lower-case hexadecimal.
QString cal_md5(const QString& text);
QString cal_sha512(const QString& text);

} // namespace teskar
