#pragma once

#include "jobs/worker_message.h"
#include "storage/main_row.h"

#include <span>

namespace teskar {

/// If no line names a buyer, gives every line this one, with the details that the customer library has of it.
void give_default_buyer(std::span<MainRow> lines, const QString& current_gfmc, Database& db);

/// Replaces the details of each buyer whom the customer library knows, e-mail included.
/// A library that cannot be read is only worth a warning.
void match_buyer_details(std::span<MainRow> lines, Database& db, MessageSink& sink);

/// Warns of the first few buyer tax numbers that look mistyped, or rounded by a spreadsheet.
void warn_of_tax_numbers(std::span<const MainRow> lines, MessageSink& sink);

} // namespace teskar
