/*
 * Stores a sheet's cells as small ids into a pool of values, so that many cells can share one
 * value. Writing goes through keep, which yields an id, and set_cell, which puts the id into the
 * row's stretch of cells_. Reading goes from the row to its stretch, to the id, to the value. The
 * pool, the stored cells and a full copy are each limited by max_cells.
 */
#include "sheets/sheet.h"

#include "base/text.h"
#include "sheets/sheet_source.h"

#include <algorithm>
#include <bit>

namespace teskar {
namespace {

// More than the largest .xls sheet, and some hundred MiB at most.
constexpr size_t max_cells = 24'000'000;

/// `column` names the column, as the start of a sentence.
[[noreturn]] void refuse_formula(const QString& column, int row)
{
    throw Refusal(
        fill("{}第{}行是公式，但文件中没有保存它的计算结果，无法读取。\n请用Excel或WPS打开文件，保存后再导入。", column,
             row + 1));
}

} // namespace

Sheet::ValueId Sheet::id_at(int row, int column) const
{
    const bool stored = row >= 0 && row < row_count() && column >= 0 && column < rows_[row].length;
    return stored ? cells_[rows_[row].start + column] : ValueId::absent;
}

// A position outside its row's stretch gives id 0, whose value is null. Id 1, without_result, is
// null as well, so lacks_result is needed to tell them apart.
const Value& Sheet::cell(int row, int column) const
{
    return values_[static_cast<size_t>(id_at(row, column))];
}

bool Sheet::lacks_result(int row, int column) const
{
    return id_at(row, column) == ValueId::without_result;
}

SheetRow Sheet::row(int row) const
{
    if (row < 0 || row >= row_count())
        throw Error(fill("表页“{}”没有第{}行。", name_, row + 1));
    SheetRow cells;
    cells.reserve(column_count_);
    for (int column = 0; column < column_count_; ++column)
        cells.push_back(cell(row, column));
    return cells;
}

std::vector<SheetRow> Sheet::rows() const
{
    // Little may be stored while the rectangle is huge: a lone value at row index 999,999 and
    // column index 99 makes 1,000,000 x 100 = 100 million cells.
    if (rows_.size() * column_count_ > max_cells)
        throw too_large();
    std::vector<SheetRow> all;
    all.reserve(rows_.size());
    for (int index = 0; index < row_count(); ++index)
        all.push_back(row(index));
    return all;
}

Sheet::ValueId Sheet::keep(Value value)
{
    const auto* number = std::get_if<double>(&value);
    if (!number)
        return append(std::move(value));

    // Quantities, prices and rates repeat as texts do. The multiplier spreads their bits over the table's places.
    const auto bits = std::bit_cast<quint64>(*number);
    RecentNumber& recent = recent_numbers_[(bits * 0x9E3779B97F4A7C15 >> 48) % recent_number_count];
    // An unused entry has bits 0, which are also the bits of 0.0, so the id must be checked too. A
    // colliding number takes the entry over; cells with the older id keep their value, which stays
    // in values_.
    if (recent.id == ValueId::absent || recent.bits != bits)
        recent = {bits, append(*number)};
    return recent.id;
}

Sheet::ValueId Sheet::append(Value value)
{
    // The two initial values hold ids 0 and 1, so a kept value gets 2 or more and can't be
    // mistaken for a marker.
    const size_t index = values_.size();
    if (index > max_cells)
        throw too_large();
    values_.push_back(std::move(value));
    return static_cast<ValueId>(index);
}

void Sheet::set_cell(int row, int column, ValueId value)
{
    if (row < 0 || row >= xlsx_max_rows || column < 0 || column >= xlsx_max_columns)
        throw damaged_workbook("单元格的位置超出范围");
    if (row >= row_count())
        rows_.resize(row + 1);
    column_count_ = std::max(column_count_, column + 1);
    if (column >= rows_[row].length)
        lengthen(rows_[row], column + 1);
    cells_[rows_[row].start + column] = value;
}

// A row at the end of cells_ grows in place. Any other is copied to the end, and its old places
// stay behind unused but still counted. Such a row of 3 cells that needs a 4th gets 6, the new
// ones absent.
void Sheet::lengthen(Stretch& row, int length)
{
    const int end = static_cast<int>(cells_.size());
    if (row.start + row.length != end) {
        // The row moves behind the others. Doubling keeps a file that is written column by column cheap.
        for (int column = 0; column < row.length; ++column)
            cells_.push_back(cells_[row.start + column]);
        row.start = end;
        length = std::max(length, 2 * row.length);
    }
    if (static_cast<size_t>(row.start) + length > max_cells)
        throw too_large();
    for (; row.length < length; ++row.length)
        cells_.push_back(ValueId::absent);
}

const Value& imported_cell(const Sheet& sheet, int row, int column, const QString& caption)
{
    if (sheet.lacks_result(row, column))
        refuse_formula(fill("“{}”列", caption), row);
    return sheet.cell(row, column);
}

const Value& imported_cell(const Sheet& sheet, int row, int column)
{
    if (sheet.lacks_result(row, column))
        refuse_formula(fill("“{}”表第{}列", sheet.name(), column + 1), row);
    return sheet.cell(row, column);
}

Error Sheet::too_large() const
{
    return Error(fill("表页“{}”的单元格过多，无法读取：{}行，{}列。", name_, row_count(), column_count_));
}

} // namespace teskar
