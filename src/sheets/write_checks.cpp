/*
 * Checks sheets against the limits of a workbook format: check_sheets goes through the names,
 * column formats and rows, and check_row tests one row's position, width and values. The row and
 * column limits are parameters, so one set of checks can serve both .xls and .xlsx. The first
 * violation throws an Error.
 */
#include "sheets/write_checks.h"

#include "base/error.h"
#include "base/text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace teskar {
namespace {

constexpr int max_text_length = 32767;
constexpr int max_name_length = 31;

// An apostrophe is refused only at either end. The length counts UTF-16 units, so a character
// outside the basic plane counts as two.
bool is_sheet_name(const QString& name)
{
    const auto forbidden = [](QChar character) { return character < ' ' || QString("[]:\\/?*").contains(character); };
    return !name.isEmpty() && name.size() <= max_name_length && !name.startsWith('\'') && !name.endsWith('\'') &&
           std::ranges::none_of(name, forbidden);
}

} // namespace

bool is_empty_cell(const Value& value)
{
    const auto* text = std::get_if<QString>(&value);
    return text ? text->isEmpty() : is_null(value);
}

void check_row(const SheetRow& cells, int row, int max_rows, int max_columns)
{
    if (row < 0 || row >= max_rows)
        throw Error(fill("行数超过了此excel格式的上限{}行。", max_rows));
    if (std::ssize(cells) > max_columns)
        throw Error(fill("列数超过了此excel格式的上限{}列。", max_columns));
    for (const Value& cell : cells) {
        if (const auto* text = std::get_if<QString>(&cell); text && text->size() > max_text_length)
            throw Error(fill("第{}行有单元格超过了{}个字符。", row + 1, max_text_length));
        if (const auto* number = std::get_if<double>(&cell); number && !std::isfinite(*number))
            throw Error(fill("第{}行有无效的数值。", row + 1));
    }
}

void check_sheets(const std::vector<NewSheet>& sheets, int max_rows, int max_columns)
{
    if (sheets.empty())
        throw Error("excel文件至少要有一个表页。");
    QStringList names;
    for (const NewSheet& sheet : sheets) {
        // Names that differ only in letter case, such as "Data" and "DATA", count as repeated.
        if (!is_sheet_name(sheet.name) || names.contains(sheet.name, Qt::CaseInsensitive))
            throw Error(fill("表页名称“{}”不合法或重复。", sheet.name));
        names.push_back(sheet.name);
        // A row of absent values, as wide as the column formats, tests just their number: 257
        // formats fail under a limit of 256 even if the rows are short.
        check_row(SheetRow(sheet.columns.size()), 0, max_rows, max_columns);
        for (int row = 0; row < std::ssize(sheet.rows); ++row)
            check_row(sheet.rows[row], row, max_rows, max_columns);
    }
}

} // namespace teskar
