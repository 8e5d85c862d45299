#pragma once

#include "codes/catalogue.h"
#include "invoice/organize.h"

#include <QSet>
#include <QStringList>

#include <span>

// The lines' classification codes against the catalogue.
namespace teskar {

/// The goods names of the lines that have no code, each once, in the list's order.
QStringList names_without_code(std::span<const MainRow> lines);

/// Throws a Refusal if the catalogue cannot be read.
Catalogue catalogue_for_checks(Database& db);

/// Brings every code to its full form and gives the line its short name.
///
/// If some line has no code that the catalogue holds, puts those goods names on the clipboard and into a file, and
/// throws a Refusal. That shows each name with its code, but `unknown_names` alone.
void check_codes(std::span<MainRow> lines, const Catalogue& catalogue, const QSet<QString>& unknown_names,
                 const ListJob& job);

/// Marks the short name of each line whose rate is not among those of its code, and warns once.
void mark_rate_mismatches(std::span<MainRow> lines, const Catalogue& catalogue, MessageSink& sink);

/// Marks the short names of minerals and rare earths, which need invoices of their own, and warns once.
void mark_minerals(std::span<MainRow> lines, const Catalogue& catalogue, MessageSink& sink);

} // namespace teskar
