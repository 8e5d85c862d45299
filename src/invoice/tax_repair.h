#pragma once

#include "jobs/worker_message.h"
#include "storage/choices.h"
#include "storage/main_row.h"

#include <span>

namespace teskar {

/// By how much the tax that follows from the printed amounts exceeds the tax that the lines carry.
Decimal tax_difference(std::span<const MainRow> document);

/// The invoicing software rejects an invoice whose tax difference is too large. This brings each document's within the
/// limit by taking the tax of its last lines from their amounts, and then moves those amounts so that the total with
/// tax stays what it was. A list with a deduction or the reduced levy is left alone.
///
/// Warns through `sink` of a total that could not be kept, and throws a Refusal if the limit cannot be met.
void repair_tax_differences(std::span<MainRow> lines, Software kprj, MessageSink& sink);

} // namespace teskar
