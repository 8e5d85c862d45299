#pragma once

#include "base/program_folder.h"
#include "storage/settings.h"

namespace teskar {

/// Checks the working lines and replaces all goods lists of paper invoices in the program folder by one .xls workbook
/// for each document. Returns the closing report, which holds the count and totals of the documents written.
/// `list_mark` is the mark of the window's own list (see storage/list_mark.h).
///
/// Throws a Refusal for every expected stop (see also `check_main_table`), else Error. A workbook that cannot be
/// written is reported once the others have been.
QString gen_fp_excel(const ProgramFolder& folder, const Settings& settings, const QString& list_mark);

} // namespace teskar
