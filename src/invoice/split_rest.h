#pragma once

#include "invoice/split_rules.h"
#include "storage/main_row.h"

#include <optional>

namespace teskar {

/// What is still to be placed of a line that is being cut, and the pieces that can be made of it.
///
/// The price type decides what the pieces add up to exactly: the amount and discount with tax, or those without.
/// The other figures are worked out anew for each piece.
class SplitRest {
public:
    /// Whether the line has the quantity and the price that the mode cuts by.
    static bool can_cut(const MainRow& line, const SplitRules& rules);

    /// The line must pass `can_cut`, and `zklv` be the rate of the discount that the price type keeps.
    /// The rules must outlive this object.
    SplitRest(MainRow line, const SplitRules& rules);

    /// The line with nothing recomputed but its discount; only before the first `remove`.
    const MainRow& uncut() const { return rest_; }
    /// All that is left, as one piece.
    MainRow last_piece() const;

    /// Whether the mode's smallest step of quantity fits into `room` yuan.
    bool step_fits(const Decimal& room) const;
    /// The piece that fills `room` yuan of an invoice that already holds `c_fpje`; nothing if it would have no amount.
    std::optional<MainRow> cut_piece(const Decimal& room, const Decimal& c_fpje) const;
    /// Whether some quantity and some amount would be left after the piece.
    bool outlasts(const MainRow& piece) const;

    void remove(const MainRow& piece);
    /// Roundings have made the unit price too low for what is left: takes the rest's own amount ÷ quantity.
    void reprice();

private:
    bool includes_tax() const { return rules_.djlx == PriceType::tax_inclusive; }
    Decimal kept_amount(const MainRow& row) const;
    Decimal kept_discount(const MainRow& row) const;
    void set_discount(MainRow& piece, const Decimal& kept) const;

    Decimal ideal_quantity(const Decimal& room) const;
    Decimal search_quantity(const Decimal& ideal, const Decimal& c_fpje) const;
    MainRow piece_by_quantity(const Decimal& room, const Decimal& c_fpje) const;
    MainRow piece_by_amount(const Decimal& room) const;
    void share_discount(MainRow& piece) const;
    void price_last_piece(MainRow& piece) const;

    MainRow rest_;
    const SplitRules& rules_;
};

} // namespace teskar
