#pragma once

#include "storage/main_row.h"
#include "storage/settings.h"

namespace teskar {

/// Completes quantity, unit price and amount from those that the line gives in the list's price type, and derives the
/// tax and the figures of the other price type. A line that gives only an amount keeps the quantity 0.
/// Throws a Refusal if the line cannot be priced.
void price_line(MainRow& line, const Settings& settings);

} // namespace teskar
