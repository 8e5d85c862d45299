#include "sheets/sheet.h"

#include "base/text.h"
#include "sheets/sheet_source.h"

#include <algorithm>

namespace teskar {
namespace {

// More than the largest .xls sheet, and under 400 MiB.
constexpr size_t max_stored_cells = 24'000'000;

// A list's rows are about equally long, so a new row gets room for that many cells at once, up to this.
constexpr int max_cells_in_advance = 32;

} // namespace

const Value& Sheet::cell(int row, int column) const
{
    static const Value absent;
    const bool stored = row >= 0 && row < row_count() && column >= 0 && column < std::ssize(rows_[row]);
    return stored ? rows_[row][column] : absent;
}

SheetRow Sheet::row(int row) const
{
    if (row < 0 || row >= row_count())
        throw Error(fill("表页“{}”没有第{}行。", name_, row + 1));
    SheetRow cells(column_count_);
    std::ranges::copy(rows_[row], cells.begin());
    return cells;
}

std::vector<SheetRow> Sheet::rows() const
{
    if (rows_.size() * column_count_ > max_stored_cells)
        throw Error(fill("表页“{}”过大：{}行，{}列。", name_, row_count(), column_count_));
    std::vector<SheetRow> all;
    all.reserve(rows_.size());
    for (int index = 0; index < row_count(); ++index)
        all.push_back(row(index));
    return all;
}

void Sheet::set_cell(int row, int column, Value value)
{
    if (row < 0 || row >= xlsx_max_rows || column < 0 || column >= xlsx_max_columns)
        throw damaged_workbook("单元格的位置超出范围");
    if (row >= row_count())
        rows_.resize(row + 1);
    column_count_ = std::max(column_count_, column + 1);

    SheetRow& cells = rows_[row];
    if (column >= std::ssize(cells)) {
        const size_t old_capacity = cells.capacity();
        cells.reserve(std::min(column_count_, max_cells_in_advance));
        cells.resize(column + 1);
        stored_cells_ += cells.capacity() - old_capacity;
        if (stored_cells_ > max_stored_cells)
            throw Error(fill("表页“{}”的单元格过多，无法读取。", name_));
    }
    cells[column] = std::move(value);
}

} // namespace teskar
