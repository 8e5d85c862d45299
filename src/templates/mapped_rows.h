#pragma once

#include "importing/list_row.h"
#include "sheets/sheet.h"
#include "templates/mapping.h"

#include <vector>

namespace teskar {

/// Reads the rows below the title row through the mapping, ready for `check_rows`. Rows that say 合计 or 小计 are left
/// out, and a negative amount is folded into the line above if that is for the same goods and buyer.
/// Throws a Refusal if the mapping does not fit the sheet, a number is none, or a pattern is not valid.
std::vector<ListRow> read_mapped_rows(const Sheet& sheet, int sheet_row, const Mapping& mapping,
                                      const Settings& settings);

} // namespace teskar
