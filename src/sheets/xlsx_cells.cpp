/*
 * Converts between the values of the program and their spelling in .xlsx sheets, in both
 * directions. Places are counted from 0 in memory but from 1 in the file, and a place left out
 * there follows from the one before it, so a caller has to pass on the previous place. Texts go
 * through a pair of functions that undo each other's `_xHHHH_` escapes, and append_cell puts
 * places, texts and numbers together into one element.
 */
#include "sheets/xlsx_cells.h"

#include "sheets/sheet_source.h"
#include "sheets/write_checks.h"
#include "sheets/xml_stream.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace teskar {
namespace {

constexpr int escape_length = 7;

bool starts_with_escape(QStringView text)
{
    const auto is_hex = [](QChar digit) { return QStringView(u"0123456789abcdefABCDEF").contains(digit); };
    return text.size() >= escape_length && text[0] == '_' && text[1] == 'x' && text[6] == '_' &&
           std::ranges::all_of(text.mid(2, 4), is_hex);
}

/// Whether XML can't carry the character at `index`, or a reader would take it for the start of an escape.
bool needs_escape(const QString& text, int index)
{
    const QChar character = text[index];
    if (character.isHighSurrogate())
        return index + 1 == text.size() || !text[index + 1].isLowSurrogate();
    if (character.isLowSurrogate())
        return index == 0 || !text[index - 1].isHighSurrogate();
    // A literal "_x0041_" is written as "_x005F_x0041_". Reading turns the first seven characters
    // back into an underscore and goes on behind them, so the rest stays as it is.
    if (character == '_')
        return starts_with_escape(QStringView(text).mid(index));
    return character < ' ' ? character != '\t' && character != '\n' && character != '\r'
                           : character.unicode() >= 0xFFFE;
}

std::string shortest_text(double number)
{
    // A long whole number in plain digits would be read back as an exact integer.
    char digits[32];
    // 9007199254740992.0 would come out shortest as plain digits, which number_cell in the reader
    // turns into a qint64. As "9.007199254740992e+15" it stays a double.
    const auto [end, error] = std::abs(number) < 1e15
                                  ? std::to_chars(digits, std::end(digits), number)
                                  : std::to_chars(digits, std::end(digits), number, std::chars_format::scientific);
    return {digits, end};
}

Error bad_place()
{
    return damaged_workbook("单元格的位置有误或超出范围");
}

} // namespace

int row_of(std::string_view number, int previous)
{
    // Starts from the one-based number of the next row, which stands if the attribute is empty:
    // after index 4 it is 6, and the result is 5.
    int row = previous + 2;
    const char* end = number.data() + number.size();
    const bool read = number.empty() || std::from_chars(number.data(), end, row) == std::from_chars_result{end, {}};
    if (!read || row < 1 || row > xlsx_max_rows)
        throw bad_place();
    return row - 1;
}

CellPlace place_of(std::string_view reference, CellPlace previous)
{
    int column = reference.empty() ? previous.column + 2 : 0;
    // Reads the letters as digits from 1 to 26: "AB12" gives 1, then 1 * 26 + 2 = 28, so column
    // index 27, and leaves "12" for the row. Stopping beyond the last column keeps a long run of
    // letters from overflowing.
    for (; !reference.empty() && column <= xlsx_max_columns; reference.remove_prefix(1)) {
        const char letter = reference.front() | 0x20; // in lower case
        if (letter < 'a' || letter > 'z')
            break;
        column = column * 26 + (letter - 'a' + 1);
    }
    if (column < 1 || column > xlsx_max_columns)
        throw bad_place();
    // row_of moves on by one row if no digits are left, so passing the row before the previous one
    // keeps the cell in its row.
    return {row_of(reference, previous.row - 1), column - 1};
}

std::string reference_to(CellPlace place)
{
    std::string reference;
    // There is no digit for zero, hence the - 1: column 27 gives "B", then 27 / 26 - 1 = 0 gives
    // "A" in front of it, and -1 ends the loop.
    for (int column = place.column; column >= 0; column = column / 26 - 1)
        reference.insert(reference.begin(), static_cast<char>('A' + column % 26));
    return reference + std::to_string(place.row + 1);
}

QString unescaped_text(std::string_view utf8)
{
    const QString text = from_utf8(utf8);
    if (utf8.find("_x") == utf8.npos)
        return text;
    QString plain;
    // Goes through the text once, so an underscore that comes out of an escape can't start another
    // one.
    for (QStringView rest = text; !rest.isEmpty();) {
        const bool escaped = starts_with_escape(rest);
        plain += escaped ? QChar(rest.mid(2, 4).toString().toUShort(nullptr, 16)) : rest.front();
        rest = rest.mid(escaped ? escape_length : 1);
    }
    return plain;
}

std::string escaped_text(const QString& text)
{
    QString xml;
    xml.reserve(text.size());
    for (int index = 0; index < text.size(); ++index) {
        const QChar character = text[index];
        // Has to be asked before the markup characters. A carriage return gets a character
        // reference below, because an XML parser turns a bare one into a line feed.
        if (needs_escape(text, index))
            xml += QString::asprintf("_x%04X_", character.unicode());
        else if (character == '&' || character == '<' || character == '>' || character == '"' || character == '\r')
            xml += QString::asprintf("&#%d;", character.unicode());
        else
            xml += character;
    }
    return xml.toStdString();
}

void append_cell(std::string& xml, CellPlace place, const Value& value, int style, std::string_view prefix)
{
    const bool empty = is_empty_cell(value);
    if (empty && style == 0)
        return;
    const auto append = [&xml](const auto&... pieces) { (xml.append(pieces), ...); };
    append("<", prefix, "c r=\"", reference_to(place), "\"");
    if (style != 0)
        append(" s=\"", std::to_string(style), "\"");

    if (empty) {
        append(">");
    } else if (const auto* text = std::get_if<QString>(&value)) {
        // Without the attribute, a reader may drop white space at the ends. front() and back()
        // need a text that isn't empty, so the test for empty cells comes first.
        const bool padded = text->front().isSpace() || text->back().isSpace();
        append(" t=\"inlineStr\"><", prefix, "is><", prefix, padded ? "t xml:space=\"preserve\">" : "t>");
        append(escaped_text(*text), "</", prefix, "t></", prefix, "is>");
    } else {
        const auto* number = std::get_if<double>(&value);
        append("><", prefix, "v>", number ? shortest_text(*number) : std::to_string(std::get<qint64>(value)));
        append("</", prefix, "v>");
    }
    append("</", prefix, "c>");
}

} // namespace teskar
