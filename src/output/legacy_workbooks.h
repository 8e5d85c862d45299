#pragma once

#include "base/program_folder.h"
#include "sheets/sheet.h"

#include <optional>

// Plain rows to and from workbooks of Excel 97-2003.
namespace teskar {

/// Writes a workbook of one unformatted sheet. False on any failure, which leaves an older file of that name whole.
[[nodiscard]] bool write_excel(const QString& file, const QString& sheet_name, std::vector<SheetRow> data);

/// The rows of a sheet, with whole numbers as integers and others rounded to 20 places.
/// Nothing if there is no such file; throws Error if it cannot be read or has no such sheet.
std::optional<std::vector<SheetRow>> read_excel(const QString& file, int sheet_index = 0);

/// Gives one of the two list templates, named without a folder, the caption row `head`; in the full template the
/// captions of the main columns are highlighted. False for any other name and on any failure, with the file unchanged.
[[nodiscard]] bool modify_excel(const ProgramFolder& folder, const QString& excel_filename, const QStringList& head);

} // namespace teskar
