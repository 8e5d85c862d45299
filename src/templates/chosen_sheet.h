#pragma once

#include "sheets/sheet.h"
#include "storage/database.h"

// The sheet that the user has chosen, and its first rows in table `custom_excel`. Every function throws Error.
namespace teskar {

/// The sheet with this index, from 0; nothing if the workbook has fewer. An old workbook that cannot be read in the
/// code page that it declares is read as GBK.
std::optional<Sheet> read_chosen_sheet(const QString& path, int sheet_num);

/// Replaces the preview with the first 30 rows of the sheet, as texts.
/// Throws a Refusal if there is no such sheet or it is too wide; after any failure the preview is as it was.
void load_sheet_preview(Database& db, const QString& path, int sheet_num);
void clear_sheet_preview(Database& db);

/// The previewed cells of the row with this index, from 0. Throws a Refusal if the preview does not hold it.
QStringList previewed_titles(Database& db, int sheet_row);

} // namespace teskar
