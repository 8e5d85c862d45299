#pragma once

#include "storage/choices.h"
#include "storage/database.h"

#include <map>

// What the main page needs to know of the working tables. Every function throws Error.
namespace teskar {

/// The lines of `main` for pasting into a spreadsheet: no captions, the fields after `id` joined by tabs.
QString clipboard_text(Database& db);

/// Whether to show each column of the working view, by position: those that hold data are shown and the empty ones
/// hidden. A column that is not listed stays as it is.
std::map<int, bool> column_visibility(Database& db, PriceType price_type);

} // namespace teskar
