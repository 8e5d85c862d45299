#include "invoice/pricing.h"

#include "base/error.h"
#include "base/text.h"
#include "invoice/special_levies.h"

namespace teskar {

namespace {

/// The unit price and the amount of one price type.
struct PriceColumns {
    Figure MainRow::*price;
    Figure MainRow::*amount;
    const char* caption_prefix;
};

constexpr PriceColumns with_tax{&MainRow::hsdj, &MainRow::hsje, "含税"};
constexpr PriceColumns without_tax{&MainRow::dj, &MainRow::je, ""};

QString incomplete_line_text(const MainRow& line, const PriceColumns& columns)
{
    return fill("错误：\n模板中，某行的数量、{0}单价、{0}金额，填写不完整。\n"
                "解决：\n找到数据为0或空值的行，填写完整，保存关闭后，再重新导入。\n"
                "--------\n【行内容】\n购方名称:{1}\n商品名称:{2}\n数量:{3}\n{0}单价:{4}\n{0}金额:{5}",
                columns.caption_prefix, line.gfmc, line.spmc, line.sl.plain_text(), (line.*columns.price).plain_text(),
                (line.*columns.amount).plain_text());
}

/// Fills in the one of quantity, price and amount that is missing. Returns whether the line gave all three, which
/// then may disagree.
bool complete(MainRow& line, const PriceColumns& columns)
{
    Figure& price = line.*columns.price;
    Figure& amount = line.*columns.amount;
    if (!amount.is_zero())
        amount = my_round(amount);

    const int empty_count = int(line.sl.is_zero()) + int(price.is_zero()) + int(amount.is_zero());
    if (empty_count == 0)
        return true;

    if (empty_count > 1) {
        if (amount.is_zero())
            throw Refusal(incomplete_line_text(line, columns));
        line.sl = price = 0;
    } else if (price.is_zero()) {
        price = amount / line.sl;
    } else if (line.sl.is_zero()) {
        line.sl = amount / price;
    } else {
        amount = my_round(price * line.sl);
    }
    return false;
}

void require_amount(const Decimal& amount)
{
    if (amount.is_zero())
        throw Refusal("【错误】某行明细的金额为0，请检查。");
}

/// An electronic invoice may show a unit price of six places, as long as that still gives the line's amount.
std::optional<Decimal> six_place_price(const MainRow& line, const Settings& settings)
{
    if (settings.kplx != InvoiceType::electronic || settings.djsf != PriceMethod::from_inclusive_price)
        return std::nullopt;
    const Decimal new_dj = my_round(line.dj, 6);
    return my_round(line.sl * new_dj) == line.je ? std::optional(new_dj) : std::nullopt;
}

void take_out_special_levy(MainRow& line)
{
    if (line.kce < 0)
        throw Refusal("扣除额必须大于等于0");
    if (has_deduction(line) && line.kce > line.hsje)
        throw Refusal("扣除额必须小于等于含税金额。");

    // The reduced levy is 1.5 % of a price that includes the full levy of 5 %.
    line.se = my_round(has_deduction(line) ? (line.hsje - line.kce) * line.slv / (line.slv + 1)
                                           : line.hsje * line.slv / 1.05_d);
    line.je = line.hsje - line.se;
    if (!line.sl.is_zero())
        line.dj = line.je / line.sl;
}

// 航信 recomputes the tax from the unrounded amount, so here and below the amount is not cut to cents for it.
void take_tax_out_of_amount(MainRow& line, const Settings& settings)
{
    line.je = line.hsje / (line.slv + 1);
    if (settings.kprj == Software::hangxin) {
        line.se = my_round(line.je * line.slv);
        line.hsje = my_round(line.je) + line.se;
    } else {
        line.je = my_round(line.je);
        line.se = my_round(line.hsje - line.je);
    }
}

void take_tax_out_of_price(MainRow& line, const Settings& settings)
{
    line.dj = line.hsdj / (line.slv + 1);
    line.je = line.dj * line.sl;
    line.se = my_round(line.hsje - my_round(line.je));
    if (settings.kprj == Software::hangxin)
        return;
    line.je = my_round(line.je);
    line.dj = settings.djsf == PriceMethod::from_amount ? line.je / line.sl : line.dj.quantize(18, Rounding::half_even);
}

void price_tax_inclusive(MainRow& line, const Settings& settings)
{
    if (complete(line, with_tax))
        line.hsje = my_round(line.sl * line.hsdj);
    require_amount(line.hsje);

    if (has_deduction(line) || is_reduced_levy(line))
        take_out_special_levy(line);
    else if (line.sl.is_zero())
        take_tax_out_of_amount(line, settings);
    else
        take_tax_out_of_price(line, settings);

    if (!line.sl.is_zero()) {
        const auto short_price = six_place_price(line, settings);
        line.dj = short_price ? *short_price : my_round(line.dj, 18);
    }
}

void price_tax_exclusive(MainRow& line, const Settings& settings)
{
    refuse_special_levy(line, Treatment::tax_exclusive_pricing);
    if (complete(line, without_tax) && my_round(line.dj * line.sl) != line.je)
        line.dj = six_place_price(line, settings).value_or(line.je / line.sl);
    require_amount(line.je);

    if (!line.sl.is_zero())
        line.hsdj = line.dj * (line.slv + 1);
    line.se = my_round(line.je * line.slv);
    line.hsje = line.je + line.se;
}

} // namespace

void price_line(MainRow& line, const Settings& settings)
{
    if (settings.djlx == PriceType::tax_inclusive)
        price_tax_inclusive(line, settings);
    else
        price_tax_exclusive(line, settings);
}

} // namespace teskar
