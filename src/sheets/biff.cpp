/*
 * Reads and writes the records of a workbook stream. Reader narrows a view to one record's body
 * and takes fields off its front, while Writer appends fields and keeps the length in the current
 * header up to date. In both, a text may run on into continuation records, each beginning with its
 * own flag byte.
 */
#include "sheets/biff.h"

#include "sheets/sheet_source.h"

#include <algorithm>

namespace teskar::biff {
namespace {

// The flags that open a text.
constexpr quint8 wide_characters = 0x01;
constexpr quint8 has_phonetics = 0x04;
constexpr quint8 has_format_runs = 0x08;

} // namespace

Reader::Reader(const QByteArray& stream, size_t offset) : stream_(stream.data(), stream.size()), next_offset_(offset) {}

Type Reader::next()
{
    offset_ = next_offset_;
    // For the header, rest_ is the whole remaining stream, so a cut header or body throws like a
    // cut field. The min() keeps substr() from throwing an exception of its own.
    rest_ = stream_.substr(std::min(offset_, stream_.size()));
    const Type type{u16()};
    body_ = bytes(u16());
    rest_ = body_;
    next_offset_ = offset_ + header_size + body_.size();
    return type;
}

bool Reader::next_is(Type type) const
{
    return next_offset_ + header_size <= stream_.size() &&
           Type{qFromLittleEndian<quint16>(stream_.data() + next_offset_)} == type;
}

void Reader::throw_cut_short()
{
    throw damaged_workbook("记录意外结束");
}

bool Reader::has_more()
{
    // A loop, since a continuation may itself be empty.
    while (rest_.empty() && next_is(Type::continuation))
        next();
    return !rest_.empty();
}

QString Reader::unicode_text(int length)
{
    // Some writers leave out the flags of an empty text.
    if (length == 0 && rest_.empty())
        return "";
    quint8 flags = u8();
    // Both sizes stand before the characters, but their data follows the text and is skipped at
    // the end. A formatting run takes 4 bytes.
    const size_t runs_size = flags & has_format_runs ? 4 * u16() : 0;
    const size_t phonetics_size = flags & has_phonetics ? u32() : 0;

    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    for (size_t missing = length; missing > 0;) {
        // Each continuation says anew how wide its characters are.
        if (rest_.empty()) {
            // If no continuation follows, the u8() below throws.
            has_more();
            flags = u8();
        }
        const size_t width = flags & wide_characters ? 2 : 1;
        if (rest_.size() == 1 && width == 2)
            throw damaged_workbook("文本在字符中间断开");
        // With 10 characters missing and 6 bytes left, a wide text takes 3 here and 7 from the
        // continuations.
        const size_t count = std::min(missing, rest_.size() / width);
        const auto piece = bytes(count * width);
        if (width == 2)
            qFromLittleEndian<quint16>(piece.data(), count, out);
        else
            std::ranges::transform(piece, out, QChar::fromLatin1);
        out += count;
        missing -= count;
    }
    skip_continued(runs_size + phonetics_size);
    return text;
}

void Reader::skip_continued(size_t count)
{
    while (count > rest_.size()) {
        count -= bytes(rest_.size()).size();
        if (!has_more())
            break;
    }
    // If the records ran out, count is still above zero and this throws.
    bytes(count);
}

Writer& Writer::record(Type type)
{
    char header[header_size] = {};
    qToLittleEndian(static_cast<quint16>(type), header);
    stream_.append(header, header_size);
    body_start_ = size();
    return *this;
}

Writer& Writer::bytes(std::string_view bytes)
{
    stream_ += bytes;
    // The length is the header's last two bytes. Rewriting it after each field keeps the record
    // complete at any time, but nothing here splits a body that outgrows room().
    qToLittleEndian<quint16>(size() - body_start_, stream_.data() + body_start_ - 2);
    return *this;
}

Writer& Writer::unicode_text(QStringView text)
{
    u8(wide_characters);
    for (const QChar character : text) {
        // Readers decode each record's piece by itself, so a surrogate pair must stay together.
        if (room() < (character.isHighSurrogate() ? 4 : 2))
            record(Type::continuation).u8(wide_characters);
        u16(character.unicode());
    }
    return *this;
}

} // namespace teskar::biff
