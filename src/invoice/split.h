#pragma once

#include "invoice/split_rules.h"
#include "storage/main_row.h"

#include <span>
#include <vector>

namespace teskar {

/// Lays the lines out as invoices that stay under the amount and line limits. `lines` are priced lines as the table
/// returns them. Keeps each line's total; documents are renumbered from 1.
/// Throws a Refusal for a line that would have to be cut and cannot be.
std::vector<MainRow> chaifen(std::span<const MainRow> lines, const SplitRules& rules);

} // namespace teskar
