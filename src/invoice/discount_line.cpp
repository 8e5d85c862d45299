#include "invoice/discount_line.h"

namespace teskar {
namespace {

/// Without tax, a discount's tax is its amount times the rate, to the cent.
Decimal tax_at(const Decimal& amount, const Decimal& rate)
{
    return my_round(amount * rate);
}

} // namespace

Decimal file_discount_tax(const MainRow& line, const Decimal& amount, PriceType djlx)
{
    return djlx == PriceType::tax_inclusive ? -my_round(line.hszk + amount) : tax_at(amount, line.slv);
}

std::optional<DiscountLine> preview_discount_line(const MainRow& line, const Decimal& rate, PriceType djlx)
{
    const bool inclusive = djlx == PriceType::tax_inclusive;
    const Decimal given = inclusive ? line.hszk : line.zk;
    if (given <= 0)
        return std::nullopt;
    if (!inclusive)
        return DiscountLine{-given, tax_at(-given, rate)};
    const Decimal amount = -given / (1 + rate);
    return DiscountLine{amount, -(given + amount)};
}

} // namespace teskar
