#pragma once

#include "sheets/workbook_writer.h"

namespace teskar {

/// Whether the value leaves its cell empty.
bool is_empty_cell(const Value& value);

/// Throws Error if a sheet of this size can't hold the cells in the row with that index.
void check_row(const SheetRow& cells, int row, int max_rows, int max_columns);

/// Throws Error for a name or a cell that a workbook with sheets of this size can't hold.
void check_sheets(const std::vector<NewSheet>& sheets, int max_rows, int max_columns);

} // namespace teskar
