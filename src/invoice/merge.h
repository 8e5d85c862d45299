#pragma once

#include "storage/choices.h"
#include "storage/main_row.h"

#include <span>
#include <vector>

namespace teskar {

/// Folds the calculated lines that share buyer, goods, rate and unit price into the first of them, whatever their
/// documents. Every unit price is first rounded to `hbsw` places, or to all the places it has room for where that is
/// fewer. The result has to be calculated again.
/// Throws a Refusal rather than fold a line with a deduction or the reduced levy.
std::vector<MainRow> merge(std::span<const MainRow> lines, int hbsw, PriceType djlx);

} // namespace teskar
