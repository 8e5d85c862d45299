#include "issuing/mail_message.h"

#include <QByteArrayList>

namespace teskar {
namespace {

// Every part is Base64, whose alphabet has no "-", so no content can hold the boundary.
constexpr auto boundary = "----teskar-part";

/// RFC 2047 words, one to a line. Each has to be valid UTF-8 by itself.
QByteArray encoded_words(const QString& text)
{
    constexpr int bytes_per_word = 39; // keeps the subject's first line within 76 characters
    const QByteArray utf8 = text.toUtf8();
    const auto continues_character = [&](int at) { return at < utf8.size() && (utf8[at] & 0xC0) == 0x80; };

    QByteArrayList words;
    for (int start = 0, end = 0; start < utf8.size(); start = end) {
        for (end = start + bytes_per_word; continues_character(end);)
            --end;
        words << "=?utf-8?b?" + utf8.mid(start, end - start).toBase64() + "?=";
    }
    return words.join("\r\n ");
}

QByteArray part(const QByteArray& headers, const QByteArray& content)
{
    constexpr int bytes_per_line = 57;
    QByteArray text = QByteArray("--") + boundary + "\r\n" + headers + "Content-Transfer-Encoding: base64\r\n\r\n";
    for (int start = 0; start < content.size(); start += bytes_per_line)
        text += content.mid(start, bytes_per_line).toBase64() + "\r\n";
    return text + "\r\n";
}

} // namespace

QByteArray mime_bytes(const MailMessage& message)
{
    QByteArray text = QByteArray("Content-Type: multipart/mixed; boundary=\"") + boundary + "\"\r\n";
    text += "MIME-Version: 1.0\r\n";
    // The display name is one blank.
    text += "From:   <" + message.from.toLatin1() + ">\r\n";
    text += "To:   <" + message.to.toLatin1() + ">\r\n";
    text += "Subject: " + encoded_words(message.subject) + "\r\n\r\n";

    text += part("Content-Type: text/plain; charset=\"utf-8\"\r\n", message.body.toUtf8());
    for (const auto& [name, bytes] : message.attachments) {
        // Encoded words in quotes are not the standard's way, but the way that Chinese mail programs read.
        text += part("Content-Type: application/octet-stream\r\n"
                     "Content-Disposition: attachment;\r\n filename=\"" +
                         encoded_words(name) + "\"\r\n",
                     bytes);
    }
    return text + "--" + boundary + "--\r\n";
}

} // namespace teskar
