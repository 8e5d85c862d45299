#pragma once

#include "storage/main_row.h"
#include "storage/settings.h"

#include <span>

namespace teskar {

/// Prices and discounts each line and numbers it within its document. A line without a buyer or a document number
/// continues the one before, and blank figures become 0. Throws a Refusal at the first line that no invoice can hold.
void calculate(std::span<MainRow> lines, const Settings& settings);

} // namespace teskar
