/*
 * Turns whichever discount column a priced line gives into a pair of amounts, with and without
 * tax. Signs are dropped first, then disallowed combinations are refused, and only then are the
 * amounts derived and compared with the line's own. The line must already be priced, because both
 * the derivation and the comparison read its amounts.
 */
#include "invoice/discount.h"

#include "base/error.h"
#include "base/text.h"
#include "invoice/special_levies.h"

namespace teskar {

namespace {

void derive_amounts(MainRow& line, const Settings& settings)
{
    const bool inclusive = settings.djlx == PriceType::tax_inclusive;
    const bool hangxin = settings.kprj == Software::hangxin;
    const Decimal factor = line.slv + 1;

    if (line.zklv > 0 && inclusive && !hangxin) {
        line.hszk = my_round(line.zklv * line.hsje);
        line.zk = my_round(line.je * line.zklv);
    } else if (line.zklv > 0) {
        // Left unrounded, and the tax is added to the exact value: 33.33 at a discount of 0.1 and
        // a rate of 0.13 gives 3.333 and 3.77.
        line.zk = line.je * line.zklv;
        line.hszk = my_round(line.zk * factor);
    } else if (line.hszk > 0 && (inclusive || line.zk.is_zero())) {
        line.hszk = my_round(line.hszk);
        const Decimal zk = line.hszk / factor;
        // A discount of 10 with tax at 0.13 is 8.8495… without; that tail is kept only for 航信 with
        // tax-inclusive prices, and otherwise becomes 8.85.
        line.zk = inclusive && hangxin ? zk : my_round(zk);
    } else {
        line.zk = my_round(line.zk);
        line.hszk = my_round(line.zk * factor);
    }
}

QString too_large_text(const MainRow& line, PriceType djlx)
{
    const bool inclusive = djlx == PriceType::tax_inclusive;
    return fill(
        "折扣金额不正确，已超过本行金额。请检查修改。\n购方名称：{0}\n商品名称：{1}\n{2}金额：{3}\n{2}折扣：{4}",
        line.gfmc, line.spmc, inclusive ? "含税" : "", (inclusive ? line.hsje : line.je).plain_text(),
        (inclusive ? line.hszk : line.zk).plain_text());
}

} // namespace

void derive_discount(MainRow& line, const Settings& settings)
{
    if (!has_discount(line))
        return;

    // Accountants write a discount with either sign.
    for (Figure* figure : {&line.zk, &line.hszk, &line.zklv})
        *figure = figure->abs();
    // Tested after the signs are dropped, so -0.1 counts as 0.1. A rate of exactly 1 is allowed.
    if (line.zklv > 1)
        throw Refusal("折扣和含税折扣必须大于0，折扣率必须介于0-1之间。");
    if (line.kce > 0)
        throw Refusal("计算失败。有扣除额时，不应有折扣。");
    refuse_special_levy(line, Treatment::discounting);

    derive_amounts(line, settings);
    // A discount that rounds to nothing is no discount, and a negative line without one is allowed.
    if (line.zk.is_zero() && line.hszk.is_zero())
        return;
    // Compared in cents, since `zk` may hold more places: 10.004 against an amount of 10 passes.
    if (my_round(line.zk) > my_round(line.je))
        throw Refusal(too_large_text(line, settings.djlx));
}

} // namespace teskar
