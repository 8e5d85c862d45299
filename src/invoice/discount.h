#pragma once

#include "storage/main_row.h"
#include "storage/settings.h"

namespace teskar {

/// Derives a priced line's discount, with and without tax, from whichever discount column it gives. A rate wins over
/// an amount, and the amount in the list's price type over the other. Throws a Refusal if the discount is not allowed.
void derive_discount(MainRow& line, const Settings& settings);

} // namespace teskar
