#include "invoice/split_rest.h"

#include <algorithm>

namespace teskar {
namespace {

constexpr int price_places = 18;
/// From here on, a price's 28 digits end before its 18th place.
constexpr Decimal huge_price = 10'000'000'000;

void set_tax_from_price(MainRow& piece)
{
    piece.se = my_round(piece.sl * piece.dj * piece.slv);
    piece.hsje = my_round(piece.je) + piece.se;
}

void set_prices_from_amount(MainRow& piece)
{
    piece.dj = piece.je / piece.sl;
    piece.hsdj = piece.dj * (1 + piece.slv);
}

Decimal with_tax(const Decimal& zk, const Decimal& slv)
{
    return my_round(zk) + my_round(zk * slv);
}

/// The table keeps a double. An amount just below a half cent would come back as the half cent and round up.
void protect_cents(MainRow& piece)
{
    if (piece.je.exponent() < -2 && my_round(as_stored(piece.je)) != my_round(piece.je))
        piece.je = my_round(piece.je);
}

} // namespace

bool SplitRest::can_cut(const MainRow& line, const SplitRules& rules)
{
    return rules.cflj_mode == SplitMode::unit_price ? !line.sl.is_zero() : line.sl > 0 && line.dj > 0;
}

SplitRest::SplitRest(MainRow line, const SplitRules& rules) : rest_(std::move(line)), rules_(rules)
{
    if (includes_tax())
        rest_.zk = rest_.zklv > 0 ? my_round(rest_.hszk / (1 + rest_.slv)) : 0;
    else
        rest_.hszk = rest_.zklv > 0 ? with_tax(rest_.zk, rest_.slv) : 0;
}

Decimal SplitRest::kept_amount(const MainRow& row) const
{
    return includes_tax() ? Decimal(row.hsje) : my_round(row.je);
}

Decimal SplitRest::kept_discount(const MainRow& row) const
{
    // What is left of an unrounded discount can be a fraction of a cent below zero.
    return includes_tax() ? Decimal(row.hszk) : my_round(std::max<Decimal>(0, row.zk));
}

void SplitRest::set_discount(MainRow& piece, const Decimal& kept) const
{
    if (rest_.zklv.is_zero()) {
        piece.zk = piece.hszk = 0;
        return;
    }
    piece.zk = includes_tax() ? my_round(kept / (1 + piece.slv)) : kept;
    piece.hszk = includes_tax() ? kept : with_tax(kept, piece.slv);
}

MainRow SplitRest::last_piece() const
{
    MainRow piece = rest_;
    if (includes_tax()) {
        // 航信 recomputes the tax from the unrounded amount, so it must not be cut to cents here.
        const bool unrounded = rules_.kprj == Software::hangxin;
        const Decimal je = piece.hsje / (1 + piece.slv);
        piece.je = unrounded ? je : my_round(je);
        piece.se = unrounded ? my_round(je * piece.slv) : piece.hsje - piece.je;
    }
    price_last_piece(piece);
    if (!includes_tax())
        set_tax_from_price(piece);
    set_discount(piece, kept_discount(rest_));
    protect_cents(piece);
    return piece;
}

void SplitRest::price_last_piece(MainRow& piece) const
{
    if (rules_.cflj_mode == SplitMode::unit_price) {
        set_prices_from_amount(piece);
    } else if (rules_.djsf == PriceMethod::from_amount) {
        piece.dj = piece.je / piece.sl;
    } else if (my_round(piece.dj * piece.sl) != piece.je) {
        const Decimal price = piece.je / piece.sl;
        piece.dj = price.abs() < huge_price ? price.quantize(price_places, Rounding::half_even) : price;
    }
}

Decimal SplitRest::ideal_quantity(const Decimal& room) const
{
    // With a discount this stays a little under the room: invoices come out less full, never too full.
    return room * (1 + rest_.zklv) / rest_.dj;
}

bool SplitRest::step_fits(const Decimal& room) const
{
    return round_down(ideal_quantity(room), rules_.decimal_point) > 0;
}

/// The shortest leading part of the ideal quantity's digits that fills the invoice to between its two limits.
Decimal SplitRest::search_quantity(const Decimal& ideal, const Decimal& c_fpje) const
{
    const std::string digits = ideal.plain_text().toStdString();
    Decimal temp_sl;
    for (std::size_t length = 2; length < digits.size(); ++length) {
        temp_sl = Decimal::parse(std::string_view(digits).substr(0, length)).value();
        const Decimal filled = c_fpje + temp_sl * rest_.dj - rest_.zk;
        if (temp_sl > 0 && rules_.fpxx <= filled && filled <= rules_.fpsx)
            return temp_sl;
    }
    // Dropping the last digit costs a fraction nothing, but would cut a whole number to a tenth.
    return ideal.exponent() < 0 && temp_sl > 0 ? temp_sl : Decimal::parse(digits).value();
}

MainRow SplitRest::piece_by_quantity(const Decimal& room, const Decimal& c_fpje) const
{
    MainRow piece = rest_;
    const Decimal cf_sl = ideal_quantity(room);
    const bool in_steps = rules_.cflj_mode == SplitMode::whole_quantity && step_fits(room);
    piece.sl = in_steps ? round_down(cf_sl, rules_.decimal_point) : search_quantity(cf_sl, c_fpje);
    piece.je = rules_.kprj == Software::hangxin ? piece.sl * piece.dj : my_round(piece.sl * piece.dj);
    return piece;
}

MainRow SplitRest::piece_by_amount(const Decimal& room) const
{
    MainRow piece = rest_;
    const Decimal margin = rest_.zklv > 0 ? 0.02_d : 0.01_d;
    piece.je = rest_.zklv < 1 ? my_round((room - margin) / (1 - rest_.zklv)) : 0;
    set_prices_from_amount(piece);
    return piece;
}

std::optional<MainRow> SplitRest::cut_piece(const Decimal& room, const Decimal& c_fpje) const
{
    if (room <= 0)
        return std::nullopt;
    MainRow piece = rules_.cflj_mode == SplitMode::unit_price ? piece_by_amount(room) : piece_by_quantity(room, c_fpje);
    if (my_round(piece.je) <= 0)
        return std::nullopt;
    set_tax_from_price(piece);
    share_discount(piece);
    protect_cents(piece);
    return piece;
}

void SplitRest::share_discount(MainRow& piece) const
{
    if (rest_.zklv.is_zero()) {
        set_discount(piece, 0);
        return;
    }
    piece.zk = my_round(piece.je * piece.zklv);
    piece.hszk = with_tax(piece.zk, piece.slv);

    // The roundings of many pieces add up. They must leave the rest neither a negative discount nor one above its
    // amount.
    const Decimal most = kept_discount(rest_);
    const Decimal least = most - (kept_amount(rest_) - kept_amount(piece));
    const Decimal share = kept_discount(piece);
    if (share > most || share < least)
        set_discount(piece, share > most ? most : least);
}

bool SplitRest::outlasts(const MainRow& piece) const
{
    return kept_amount(piece) < kept_amount(rest_) &&
           (rules_.cflj_mode == SplitMode::unit_price || piece.sl < rest_.sl);
}

void SplitRest::remove(const MainRow& piece)
{
    // By unit price, every piece carries the line's whole quantity.
    if (rules_.cflj_mode != SplitMode::unit_price)
        rest_.sl -= piece.sl;
    (includes_tax() ? rest_.hsje : rest_.je) -= kept_amount(piece);
    rest_.zk -= piece.zk;
    rest_.hszk -= piece.hszk;
}

void SplitRest::reprice()
{
    rest_.dj = last_piece().je / rest_.sl;
}

} // namespace teskar
