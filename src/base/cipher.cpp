#include "base/cipher.h"

#include "base/encoding.h"
#include "base/error.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <memory>

namespace teskar {
namespace {

constexpr int block_size = 16;

enum class Direction { decrypt = 0, encrypt = 1 };

const EVP_CIPHER* cipher_for(const QByteArray& key)
{
    switch (key.size()) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

/// Nothing if the length or the padding of a ciphertext is wrong.
std::optional<QByteArray> run_aes(const QByteArray& key, const QByteArray& input, Direction direction)
{
    const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray output(input.size() + block_size, '\0');
    auto* out = reinterpret_cast<uchar*>(output.data());
    int body = 0;
    int tail = 0;
    const bool done =
        context &&
        EVP_CipherInit_ex(context.get(), cipher_for(key), nullptr, reinterpret_cast<const uchar*>(key.constData()),
                          nullptr, static_cast<int>(direction)) == 1 &&
        EVP_CipherUpdate(context.get(), out, &body, reinterpret_cast<const uchar*>(input.constData()), input.size()) ==
            1 &&
        EVP_CipherFinal_ex(context.get(), out + body, &tail) == 1;
    return done ? std::optional(output.left(body + tail)) : std::nullopt;
}

QString digest(const QString& text, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

} // namespace

EncryptData::EncryptData(const QString& key) : key_(key.toUtf8())
{
    if (!cipher_for(key_))
        throw Error("安装设置 cipher_key 必须是16个字母或数字。");
}

QString EncryptData::encrypt(const QString& text) const
{
    const auto bytes = run_aes(key_, text.toUtf8(), Direction::encrypt);
    if (!bytes)
        throw Error("密码加密失败。");
    return QString::fromLatin1(bytes->toBase64());
}

QString EncryptData::decrypt(const QString& stored) const
{
    const auto decoded = QByteArray::fromBase64Encoding(stored.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    const auto bytes = decoded ? run_aes(key_, *decoded, Direction::decrypt) : std::nullopt;
    const auto text = bytes ? decode_utf8(*bytes) : std::nullopt;
    if (!text)
        throw Error("保存的密码无法解密，请重新填写。");
    return *text;
}

QString cal_md5(const QString& text)
{
    return digest(text, QCryptographicHash::Md5);
}

QString cal_sha512(const QString& text)
{
    return digest(text, QCryptographicHash::Sha512);
}

} // namespace teskar
