#pragma once

#include "base/gbk.h"

#include <QByteArray>
#include <QString>

namespace teskar::test {

/// The text as a file in that encoding holds it: "GBK", "UTF-8", or with a byte-order mark in front "UTF-8 BOM",
/// "UTF-16LE BOM" or "UTF-16BE BOM".
inline QByteArray encoded(const QString& text, const QString& encoding)
{
    if (encoding == "GBK")
        return encode_gbk(text);
    if (encoding == "UTF-8")
        return text.toUtf8();
    if (encoding == "UTF-8 BOM")
        return "\xEF\xBB\xBF" + text.toUtf8();
    const bool big_endian = encoding == "UTF-16BE BOM";
    QByteArray bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const QChar unit : text) {
        const char high = static_cast<char>(unit.unicode() >> 8);
        const char low = static_cast<char>(unit.unicode() & 0xFF);
        bytes.append(big_endian ? high : low).append(big_endian ? low : high);
    }
    return bytes;
}

} // namespace teskar::test
