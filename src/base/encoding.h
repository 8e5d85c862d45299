#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace teskar {

/// The text, or nothing if the bytes are not valid UTF-8. A byte-order mark stays, as U+FEFF.
std::optional<QString> decode_utf8(const QByteArray& bytes);

/// The text in the named encoding, without the bytes that do not decode; nothing if the encoding is unknown.
std::optional<QString> decode_dropping(const QByteArray& bytes, const char* encoding);

/// The text of bytes whose encoding nobody has stated: GBK, UTF-8 or whatever they look like.
/// Nothing if they look like an encoding that cannot be decoded here.
std::optional<QString> decode_unknown(const QByteArray& bytes);

/// The text with every CR LF and lone CR turned into a line feed.
QString with_line_feeds(QString text);

/// The first call of every `main`. Without it, Chinese file names are lost under a locale such as "C".
void use_utf8_file_names();

} // namespace teskar
