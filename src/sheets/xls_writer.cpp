/*
 * Turns a list of sheets into the bytes of an .xls workbook. xls_bytes writes a global part with
 * settings, formats, the list of sheets and the shared strings, then one part per sheet, and wraps
 * the finished stream in a compound file. Cells refer to their format and their text by index, so
 * they depend on the order in which write_workbook_settings writes the formats and on the
 * numbering in SharedStrings. A sheet's offset is known only once the stream has grown up to it,
 * so it is filled in afterwards.
 */
#include "sheets/compound_file_writer.h"
#include "sheets/sheet_source.h"
#include "sheets/write_checks.h"
#include "sheets/xls_formats.h"

#include <QHash>

#include <algorithm>

namespace teskar {
namespace {

using biff::Type;

// Excel expects four fonts, and fifteen style formats before the default cell format.
constexpr int plain_font_count = 4;
constexpr int plain_format = 15;
constexpr int text_format = plain_format + 3; // after the caption formats
constexpr int default_column_width = 9;

/// Every distinct text of the workbook, which its cells refer to by index.
class SharedStrings {
public:
    explicit SharedStrings(const std::vector<NewSheet>& sheets)
    {
        for (const NewSheet& sheet : sheets) {
            for (const SheetRow& row : sheet.rows) {
                for (const Value& cell : row)
                    add(cell);
            }
        }
    }

    // Ask only for texts of the sheets given to the constructor: an unknown text yields 0, which
    // is also the index of the first string.
    quint32 index_of(const QString& text) const { return indexes_.value(text); }

    void write(biff::Writer& out) const
    {
        constexpr int length_flags_and_a_character = 7; // these may not be parted
        // The header holds the count of uses before the count of distinct texts. The texts follow
        // in index order, since a cell finds its text by position.
        out.record(Type::sst).u32(uses_).u32(texts_.size());
        for (const QString& text : texts_) {
            if (out.room() < length_flags_and_a_character)
                out.record(Type::continuation);
            out.u16(text.size()).unicode_text(text);
        }
    }

private:
    void add(const Value& cell)
    {
        const auto* text = std::get_if<QString>(&cell);
        if (!text || text->isEmpty())
            return;
        // Repeats count as uses but get no new index: the cells "a", "b", "a" give three uses and
        // two texts, with "a" at 0 and "b" at 1.
        ++uses_;
        if (!indexes_.contains(*text)) {
            indexes_.insert(*text, texts_.size());
            texts_.push_back(*text);
        }
    }

    QHash<QString, quint32> indexes_;
    QStringList texts_;
    quint32 uses_ = 0;
};

enum class RunKind : quint16 { workbook = 0x0005, worksheet = 0x0010 };

void write_bof(biff::Writer& out, RunKind kind)
{
    // The build, year and history flags of Excel 97.
    out.record(Type::bof).u16(biff::version8).u16(static_cast<quint16>(kind)).u16(0x0DBB).u16(0x07CC).u32(0).u32(6);
}

void write_workbook_settings(biff::Writer& out)
{
    constexpr quint16 utf16 = 1200;
    constexpr quint16 scroll_bars_and_tabs = 0x0038;
    out.record(Type::code_page).u16(utf16);
    out.record(Type::window1).u16(480).u16(90).u16(20000).u16(12000).u16(scroll_bars_and_tabs);
    out.u16(0).u16(0).u16(1).u16(600); // the first sheet is shown and selected; the tabs take 60% of the width

    for (int font = 0; font < plain_font_count; ++font)
        biff::write_plain_font(out);
    biff::write_caption_font(out);
    // A format's index is its position in the stream. The fifteen style formats take 0 to 14, so
    // the default cell format falls on 15 and the text format on 18, the numbers that format_of
    // returns.
    for (int format = 0; format < plain_format; ++format)
        biff::write_style_format(out);
    biff::write_caption_formats(out, biff::font_index(plain_font_count));
    biff::write_text_format(out);
    out.record(Type::style).u16(0x8000).u8(0).u8(0xFF); // the built-in "Normal"
}

int format_of(const NewSheet& sheet, size_t row, size_t column)
{
    // Only the first row can have captions, and the style lists may be shorter than the row. A
    // plain caption falls through to the format of its column.
    if (row == 0 && column < sheet.caption_styles.size() && sheet.caption_styles[column] != CaptionStyle::plain)
        return plain_format + static_cast<int>(sheet.caption_styles[column]);
    return column < sheet.columns.size() && sheet.columns[column].text ? text_format : plain_format;
}

void write_cells(biff::Writer& out, const NewSheet& sheet, const SharedStrings& strings)
{
    for (size_t row = 0; row < sheet.rows.size(); ++row) {
        for (size_t column = 0; column < sheet.rows[row].size(); ++column) {
            const Value& cell = sheet.rows[row][column];
            const int format = format_of(sheet, row, column);
            const auto start = [&](Type type) -> biff::Writer& {
                return out.record(type).u16(row).u16(column).u16(format);
            };
            if (is_empty_cell(cell)) {
                // An empty cell needs a record only to show a caption's format. In other places it
                // is left out, and its column's format from write_sheet applies.
                if (format != plain_format && format != text_format)
                    start(Type::blank);
            } else if (const auto* text = std::get_if<QString>(&cell)) {
                start(Type::label_sst).u32(strings.index_of(*text));
            } else if (const auto* number = std::get_if<double>(&cell)) {
                start(Type::number).f64(*number);
            } else {
                // The record holds only a double, so whole numbers beyond 2^53 may be rounded
                // here.
                start(Type::number).f64(static_cast<double>(std::get<qint64>(cell)));
            }
        }
    }
}

void write_sheet(biff::Writer& out, const NewSheet& sheet, const SharedStrings& strings, bool shown)
{
    write_bof(out, RunKind::worksheet);
    out.record(Type::default_column_width).u16(default_column_width - 1); // without the padding
    for (size_t column = 0; column < sheet.columns.size(); ++column) {
        const auto [width, text] = sheet.columns[column];
        out.record(Type::column_info).u16(column).u16(column);
        // Widths count in 1/256 of a character. The cap of 255 keeps the product at 65280, within
        // 16 bits, where 256 characters would already need 65536. A width of zero or less means
        // the default.
        out.u16(256 * (width > 0 ? std::min(width, 255) : default_column_width));
        out.u16(text ? text_format : plain_format).u32(0);
    }
    size_t column_count = 0;
    for (const SheetRow& row : sheet.rows)
        column_count = std::max(column_count, row.size());
    // The bounds name the first row and column and the ones after the last, so plain counts serve
    // as the upper ends.
    out.record(Type::dimensions).u32(0).u32(sheet.rows.size()).u16(0).u16(column_count).u16(0);

    write_cells(out, sheet, strings);

    constexpr quint16 grid_headings_and_zeros = 0x00B6;
    constexpr quint16 selected_and_shown = 0x0600;
    constexpr quint32 grid_colour = 64;
    out.record(Type::window2).u16(grid_headings_and_zeros | (shown ? selected_and_shown : 0));
    out.u32(0).u32(grid_colour).u32(0).u32(0);
    out.record(Type::eof);
}

} // namespace

QByteArray xls_bytes(const std::vector<NewSheet>& sheets)
{
    // Comes before any writing, because rows and columns go into 16-bit fields further on.
    check_sheets(sheets, xls_max_rows, xls_max_columns);
    const SharedStrings strings(sheets);

    biff::Writer out;
    write_bof(out, RunKind::workbook);
    write_workbook_settings(out);
    std::vector<int> offset_fields;
    for (const NewSheet& sheet : sheets) {
        // Remembers where the record's first field starts. It gets a zero for now, and the loop
        // over the sheets below overwrites it with the position of that sheet's opening record.
        offset_fields.push_back(out.record(Type::bound_sheet).size());
        out.u32(0).u16(0).u8(sheet.name.size()).unicode_text(sheet.name);
    }
    strings.write(out);
    out.record(Type::eof);

    for (size_t index = 0; index < sheets.size(); ++index) {
        out.overwrite_u32(offset_fields[index], out.size());
        write_sheet(out, sheets[index], strings, index == 0);
    }
    return compound_file_with(out.stream());
}

} // namespace teskar
