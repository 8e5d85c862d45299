/*
 * Loads an installation's settings from an INI file and completes that file on the way. One table
 * pairs INI keys with members of `Installation`, so that a single loop reads what the file has and
 * writes what it lacks. The order matters: the folder, an empty private file, QSettings, then a
 * status check before the first write.
 */
#include "base/installation.h"

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

namespace teskar {
namespace {

struct Entry {
    const char* key;
    QString Installation::*value;
};

// A member without a row here keeps its initial value and never reaches the file. The part before
// the slash is the INI section.
constexpr Entry entries[] = {
    {"support/qq", &Installation::my_soft_qq},
    {"support/second_account", &Installation::second_account},
    {"support/site", &Installation::site},
    {"support/chat_link_prefix", &Installation::chat_link_prefix},
    {"support/chat_link_suffix", &Installation::chat_link_suffix},
    {"secrets/cipher_key", &Installation::cipher_key},
    {"secrets/fingerprint_text", &Installation::fingerprint_text},
    {"secrets/password_suffix", &Installation::password_suffix},
    {"services/pdf_url", &Installation::pdf_url},
    {"services/cloud_url", &Installation::cloud_url},
    {"services/smart_coding_url", &Installation::smart_coding_url},
    {"services/token_url", &Installation::token_url},
    {"services/smart_coding_user_agent", &Installation::smart_coding_user_agent},
    {"services/token_user_agent", &Installation::token_user_agent},
    {"services/pdf_user_agent", &Installation::pdf_user_agent},
    {"services/cloud_user_agent", &Installation::cloud_user_agent},
    {"services/cloud_brand_list", &Installation::cloud_brand_list},
    {"mail/first_marker", &Installation::first_mail_marker},
    {"mail/first_smtp_server", &Installation::first_smtp_server},
    {"mail/second_marker", &Installation::second_mail_marker},
    {"mail/second_smtp_server", &Installation::second_smtp_server},
};

QString random_key()
{
    const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString key;
    while (key.size() < 16)
        key += alphabet[QRandomGenerator::system()->bounded(alphabet.size())];
    return key;
}

/// The file must be private before the key goes into it. QSettings keeps the permissions of a file that exists.
bool create_private_file(const QString& path)
{
    // WriteOnly empties a file that exists, so the caller must test for one first.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

Installation load_installation(const ProgramFolder& folder)
{
    const QString path = folder.component("installation.ini");
    const auto require = [&path](bool condition) {
        if (!condition)
            throw Error(fill("无法读写安装设置文件“{}”。", QDir::toNativeSeparators(path)));
    };
    make_folder(QFileInfo(path).path());
    require(QFile::exists(path) || create_private_file(path));

    QSettings file(path, QSettings::IniFormat);
    // Must come before the first value is read or written: without a codec, Qt 5 reads the bytes
    // as Latin-1 and writes non-ASCII characters as escapes.
    file.setIniCodec("UTF-8");
    // A file that cannot be understood must not be given a new key: the stored passwords need the old one.
    require(file.status() == QSettings::NoError);

    // A fresh key is drawn at each load, but a stored one replaces it in the loop.
    Installation installation{.cipher_key = random_key()};
    // A key with an empty value counts as present and replaces the default. An unquoted a,b comes
    // back as "a, b".
    for (const auto& [key, value] : entries) {
        // QSettings takes an unquoted text with commas for a list.
        if (file.contains(key))
            installation.*value = file.value(key).toStringList().join(", ");
        else
            file.setValue(key, installation.*value);
    }
    // Writes now, so that the status below can still report a failure; the destructor would write
    // too late for that.
    file.sync();
    require(file.status() == QSettings::NoError);
    return installation;
}

} // namespace teskar
