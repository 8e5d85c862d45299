#pragma once

#include "storage/main_row.h"
#include "storage/settings.h"

#include <span>

// Two kinds of line are not taxed as amount times rate: those with a deduction (差额征税), and those at the reduced
// levy of 1.5 % (减按征收). They need prices with tax, and can be neither split, merged nor discounted.
namespace teskar {

bool has_deduction(const MainRow& line);
bool is_reduced_levy(const MainRow& line);
/// In any of the three discount columns.
bool has_discount(const MainRow& line);

/// What some line of a list has.
struct ListTraits {
    bool is_kce = false;  ///< a deduction
    bool is_jazs = false; ///< the reduced levy
    bool is_zk = false;   ///< a discount
};

/// The rates must be fractions by now.
ListTraits traits_of(std::span<const MainRow> lines);

/// Throws a Refusal that names every setting, and everything else in the list, that a deduction or the reduced levy
/// does not go with.
void check_special_levies(const ListTraits& list, const Settings& settings);

/// What is about to be done to a line.
enum class Treatment { tax_exclusive_pricing, splitting, merging, discounting };

/// If the line has a deduction or the reduced levy, throws a Refusal that names what to change.
/// Not every list has passed `check_special_levies`, and a rate may come from the goods-code library afterwards.
void refuse_special_levy(const MainRow& line, Treatment treatment);

} // namespace teskar
