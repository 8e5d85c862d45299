#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace teskar {

/// Whether GBK, as the invoicing software knows it, has a code for the character. The euro sign has none.
bool has_gbk_code(char32_t character);

/// The GBK bytes of the text, without the characters that have no code.
QByteArray encode_gbk(const QString& text);

/// The text, or nothing if some byte sequence is not GBK.
std::optional<QString> decode_gbk(const QByteArray& bytes);

/// The text, without the bytes that are not GBK.
QString decode_gbk_dropping(const QByteArray& bytes);

} // namespace teskar
