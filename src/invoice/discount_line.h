#pragma once

#include "storage/choices.h"
#include "storage/main_row.h"

#include <optional>

// The discount line that follows a discounted goods line. The import files and the preview figure its tax in different
// ways; the list's sums use the import files' formula.
namespace teskar {

/// Both figures are negative for a discount.
struct DiscountLine {
    Decimal amount; ///< without tax
    Decimal tax;
};

/// The tax that an import file carries for the discount line after `line`, given the amount that it carries there.
/// With tax, what the discount with tax holds beyond that amount; without, the amount times the rate. Both to the cent.
Decimal file_discount_tax(const MainRow& line, const Decimal& amount, PriceType djlx);

/// The discount line that the preview shows after `line`, at the rate that the preview shows; none unless the discount
/// of the price type is above 0. Without tax, its tax is the import file's for the exact discount. With tax, amount and
/// tax are not rounded, so that they add up to exactly the discount that the list gave.
std::optional<DiscountLine> preview_discount_line(const MainRow& line, const Decimal& rate, PriceType djlx);

} // namespace teskar
