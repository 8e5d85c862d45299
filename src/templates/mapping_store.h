#pragma once

#include "storage/database.h"
#include "templates/mapping.h"

// The tables `custom_model` and `custom_config`. Each function changes all or nothing, and throws Error on a failure.
namespace teskar {

/// In `custom_model`, the fields follow the columns `id`, `name`, `sheet` and `row`.
inline constexpr int first_field_column = 4;

/// Starts an empty mapping, unless the table has its row of titles.
void seed_mapping(Database& db);
/// Forgets every title, fixed value and pattern.
void clear_mapping(Database& db, SheetChoice choice);

/// Throws a Refusal if the row of titles, of fixed values or of patterns is missing.
Mapping read_mapping(Database& db);
void store_titles(Database& db, const PerField<QString>& titles);
/// Exchanges two of `main_fields` in every row.
void exchange_fields(Database& db, size_t first, size_t second);

/// Throws a Refusal if the row of titles is missing.
SheetChoice read_sheet_choice(Database& db);
void store_sheet_num(Database& db, int sheet_num);
void store_sheet_row(Database& db, int sheet_row);

/// The folder of the workbook chosen last; empty before the first choice, for which this makes room.
QString last_workbook_folder(Database& db);
void store_workbook_folder(Database& db, const QString& zdy_dir);

} // namespace teskar
