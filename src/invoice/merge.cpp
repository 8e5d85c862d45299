#include "invoice/merge.h"

#include "invoice/special_levies.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace teskar {

namespace {

QString row_key(const MainRow& line, const Decimal& price)
{
    // Imported texts hold no control characters, so two different lines cannot spell the same key.
    const QChar separator(0x1F);
    return QStringList{line.gfmc, line.gfsh, line.spmc, line.ggxh, line.jldw, price.text(), line.slv.text()}.join(
        separator);
}

void absorb(MainRow& group, const MainRow& line, PriceType djlx)
{
    refuse_special_levy(group, Treatment::merging);
    refuse_special_levy(line, Treatment::merging);

    group.sl += line.sl;
    group.zk += line.zk;
    group.hszk += line.hszk;
    // A discount rate wins over the summed discounts, so it may stay only if it holds for the whole quantity.
    if (group.zklv != line.zklv)
        group.zklv = 0;

    group.je = group.se = group.hsje = Figure();
    if (djlx == PriceType::tax_inclusive)
        group.dj = Figure();
}

/// The price rounded to `hbsw` places, or to as many as its digits leave room for: a price with too many integer digits
/// for `hbsw` places has fewer places of its own, so that nothing is rounded away.
Decimal compared_price(const Decimal& price, int hbsw, Rounding rounding)
{
    const int room = price.is_zero() ? hbsw : Decimal::precision - 1 - price.magnitude();
    return price.quantize(std::min(hbsw, room), rounding);
}

} // namespace

std::vector<MainRow> merge(std::span<const MainRow> lines, int hbsw, PriceType djlx)
{
    const bool inclusive = djlx == PriceType::tax_inclusive;
    std::vector<MainRow> groups;
    QHash<QString, std::size_t> positions;
    for (MainRow line : lines) {
        Figure& price = inclusive ? line.hsdj : line.dj;
        price = compared_price(price, hbsw, inclusive ? Rounding::half_up : Rounding::half_even);

        const QString key = row_key(line, price);
        if (const auto found = positions.constFind(key); found != positions.cend()) {
            absorb(groups[*found], line, djlx);
        } else {
            positions.insert(key, groups.size());
            groups.push_back(std::move(line));
        }
    }
    return groups;
}

} // namespace teskar
