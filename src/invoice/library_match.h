#pragma once

#include "invoice/organize.h"

#include <QSet>

#include <span>

// What the lines take from the user's goods-code library, by exact goods name.
namespace teskar {

/// Gives each line without a code the library's. Names that still have none enter the library and are put to the
/// smart-coding service, whose answer the library keeps whatever becomes of the list.
///
/// Returns the names for which the library did not hold even an empty code.
QSet<QString> match_codes(std::span<MainRow> lines, Database& db, const ListJob& job, MessageSink& sink);

/// Replaces every line's rate by the library's. New names enter the library, for the user to complete.
/// Throws a Refusal if one of these rates is illegal or missing.
void match_rates(std::span<MainRow> lines, Database& db, const Settings& settings);

} // namespace teskar
