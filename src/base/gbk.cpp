/*
 * Converts between UTF-16 text and GBK bytes through two lookup arrays, one for each direction,
 * which the first call that needs them fills by running a decoder over the two-byte codes. Bytes
 * and characters below 0x80 stand for themselves and bypass the arrays. The encoders share one
 * loop and the QByteArray decoders another, and an enum argument decides whether something without
 * a counterpart is skipped or ends the conversion with nothing.
 */
#include "base/gbk.h"

#include "base/decoder.h"
#include "base/error.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace teskar {
namespace {

/// The two-byte codes both ways; 0 where there is none. Lengths are measured for every field of every line, and a
/// table is far cheaper for that than iconv. Built from two-byte codes alone, it lacks iconv's one-byte euro sign.
struct CodeTable {
    // Both arrays span all 16-bit values, so a UTF-16 unit or a lead and trail byte together index
    // them without a range check.
    std::vector<char16_t> code_of = std::vector<char16_t>(0x10000);
    std::vector<char16_t> character_of = std::vector<char16_t>(0x10000);

    CodeTable()
    {
        Decoder decoder("GBK");
        if (!decoder.is_valid())
            throw Error("系统缺少GBK编码。");
        for (int code = 0x8140; code < 0xFF00; ++code) {
            const char bytes[] = {static_cast<char>(code >> 8), static_cast<char>(code)};
            const auto text = decoder.decode(QByteArray::fromRawData(bytes, 2), Decoder::BadBytes::fail);
            // A pair that decodes to two characters or to a private use one is left at 0, and so
            // counts as absent in both directions.
            if (!text || text->size() != 1 || text->front().category() == QChar::Other_PrivateUse)
                continue;
            character_of[code] = text->front().unicode();
            code_of[text->front().unicode()] = static_cast<char16_t>(code);
        }
    }
};

const CodeTable& code_table()
{
    // Built once, even if several threads arrive together; if the constructor throws, the next
    // call tries again.
    static const CodeTable table;
    return table;
}

std::optional<QString> decode(const QByteArray& bytes, Decoder::BadBytes bad_bytes)
{
    const CodeTable& table = code_table();
    QString text;
    text.reserve(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<uchar>(bytes[i]);
        // A lead byte at the very end is looked up with trail 0, which has no entry, so nothing is
        // read past the end.
        const auto trail = static_cast<uchar>(i + 1 < bytes.size() ? bytes[i + 1] : 0);
        if (lead < 0x80) {
            text += QChar(lead);
        } else if (const char16_t character = table.character_of[lead << 8 | trail]) {
            text += QChar(character);
            // The trail byte is skipped only after a match. After a bad lead it is looked at
            // afresh: 81 20 loses the 81 and keeps the blank.
            ++i;
        } else if (bad_bytes == Decoder::BadBytes::fail) {
            return std::nullopt;
        }
    }
    return text;
}

enum class Missing { left_out, fails };

std::optional<QByteArray> encode(const QString& text, Missing missing)
{
    const CodeTable& table = code_table();
    // Two bytes for each UTF-16 unit is the most that can be written; the rest is cut off at the
    // end.
    QByteArray bytes(2 * text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar character : text) {
        if (character.unicode() < 0x80) {
            *out++ = character.toLatin1();
        } else if (const char16_t code = table.code_of[character.unicode()]) {
            *out++ = static_cast<char>(code >> 8);
            *out++ = static_cast<char>(code);
        } else if (missing == Missing::fails) {
            return std::nullopt;
        }
    }
    bytes.truncate(static_cast<int>(out - bytes.constData()));
    return bytes;
}

} // namespace

bool has_gbk_code(char32_t character)
{
    // The range check must come before the lookup, since a code point above U+FFFF would index
    // past the array.
    return character < 0x80 || (character < 0x10000 && code_table().code_of[character] != 0);
}

QByteArray encode_gbk(const QString& text)
{
    // With `left_out`, `encode` has no path that returns nothing, so the dereference holds.
    return *encode(text, Missing::left_out);
}

std::optional<QByteArray> encode_gbk_whole(const QString& text)
{
    return encode(text, Missing::fails);
}

std::vector<char32_t> characters_without_gbk_code(QStringView text)
{
    std::vector<char32_t> found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        // GBK has no character beyond U+FFFF.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!has_gbk_code(character) && std::ranges::find(found, character) == found.end())
            found.push_back(character);
    }
    return found;
}

QString gbk_lacks_sentence(const QString& subject, QStringView text)
{
    QStringList shown;
    for (const char32_t character : characters_without_gbk_code(text)) {
        // A lone surrogate lies below U+10000 and takes the second branch, as a single unit.
        const QString one = QChar::requiresSurrogates(character) ? QString::fromUcs4(&character, 1)
                                                                 : QString(QChar(static_cast<char16_t>(character)));
        // Pads short code points with zeros: e4 becomes 00E4.
        shown << QString("“%1”（U+%2）").arg(one, QString::number(character, 16).toUpper().rightJustified(4, '0'));
    }
    return subject + "中有GBK编码没有的字符" + shown.join("、") + "。";
}

std::optional<QString> decode_gbk(const QByteArray& bytes)
{
    return decode(bytes, Decoder::BadBytes::fail);
}

QString decode_gbk_dropping(const QByteArray& bytes)
{
    return decode(bytes, Decoder::BadBytes::drop).value();
}

int decode_gbk_dropping(std::string_view bytes, std::u16string& text)
{
    const char16_t* const character_of = code_table().character_of.data();
    const auto size = bytes.size();
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    std::size_t length = text.size();
    // Each byte yields at most one unit, so this room suffices; the text already there stays in
    // front, and the last resize trims the surplus.
    text.resize(length + size);
    int dropped = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const uchar lead = in[i];
        const uchar trail = i + 1 < size ? in[i + 1] : 0;
        if (lead < 0x80) {
            text[length++] = lead;
        } else if (const char16_t character = character_of[lead << 8 | trail]) {
            text[length++] = character;
            ++i;
        } else {
            ++dropped;
        }
    }
    text.resize(length);
    return dropped;
}

} // namespace teskar
