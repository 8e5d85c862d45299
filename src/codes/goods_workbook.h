#pragma once

#include "codes/goods_library.h"

namespace teskar {

/// Writes the whole library, in the order of its ids, as .xls or .xlsx according to the name. Throws Error.
void write_goods_workbook(Database& db, const QString& path);

/// Stores the first sheet of a workbook that `write_goods_workbook` wrote, each row in place of the whole row of its
/// name; or of the batch-match sheet of the web coding tool, which gives a stored name its code and rate and leaves the
/// rest of it alone. Reads every row before it writes, and stores and repairs the library as repair_goods does in one
/// transaction. Throws Refusal for any other header, and Error for a file that cannot be read; the library is then
/// unchanged.
void import_goods_workbook(Database& db, const QString& path);

} // namespace teskar
