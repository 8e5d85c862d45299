#pragma once

#include "codes/goods_library.h"

namespace teskar {

/// Writes the whole library, in the order of its ids, as .xls or .xlsx according to the name. Throws Error.
void write_goods_workbook(Database& db, const QString& path);

/// Reads the first sheet of a workbook that `write_goods_workbook` wrote, or of the batch-match sheet of the web
/// coding tool. Throws Refusal for any other header, and Error for a file that cannot be read.
std::vector<Goods> read_goods_workbook(const QString& path);

} // namespace teskar
