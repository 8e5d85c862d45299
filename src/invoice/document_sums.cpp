/*
 * Groups organized lines into documents and totals them. Amounts are rounded to the cent line by
 * line before they are added, so a total agrees with the printed lines rather than with the exact
 * figures. The limit check adds up net amounts per document, while the report text is built from
 * the sums of the whole list.
 */
#include "invoice/document_sums.h"

#include "base/text.h"
#include "invoice/discount_line.h"

#include <QSet>

#include <algorithm>

namespace teskar {

namespace {

// One template serves const and mutable lines. Only neighbours are compared: the numbers A, A, B,
// A give three runs, the last one apart from the first.
template <class Row>
std::vector<std::span<Row>> runs_of(std::span<Row> lines)
{
    std::vector<std::span<Row>> documents;
    for (auto first = lines.begin(); first != lines.end();) {
        // The search starts at `first`, which matches itself, so no run is empty and the loop
        // moves on each time.
        const auto next = std::find_if(first, lines.end(), [&](const MainRow& line) { return line.djh != first->djh; });
        documents.emplace_back(first, next);
        first = next;
    }
    return documents;
}

} // namespace

std::vector<std::span<const MainRow>> documents_of(std::span<const MainRow> lines)
{
    return runs_of(lines);
}

std::vector<std::span<MainRow>> editable_documents_of(std::span<MainRow> lines)
{
    return runs_of(lines);
}

Decimal net_amount(const MainRow& line)
{
    // Rounding comes before the subtraction: 10.004 less 0.996 gives 9.00, where the exact
    // difference would round to 9.01.
    return my_round(line.je) - my_round(line.zk);
}

Decimal net_amount(std::span<const MainRow> document)
{
    Decimal sum = 0.00_d;
    for (const MainRow& line : document)
        sum += net_amount(line);
    return sum;
}

bool amounts_add_up(std::span<const MainRow> lines)
{
    if (std::ranges::any_of(lines, [](const MainRow& line) { return line.kce > 0; }))
        return true;
    const Decimal cent = 0.01_d;
    return std::ranges::all_of(lines, [&](const MainRow& line) {
        // A line with one of the three figures blank passes. 100 plus 13 passes against 113.01 but
        // not against 113.02.
        return line.je.is_blank() || line.se.is_blank() || line.hsje.is_blank() ||
               (line.je + line.se - line.hsje).abs() <= cent;
    });
}

bool documents_within_limit(std::span<const MainRow> lines, const Decimal& fp_up)
{
    return std::ranges::all_of(documents_of(lines),
                               [&](std::span<const MainRow> document) { return net_amount(document) <= fp_up; });
}

ListSums sum_list(std::span<const MainRow> lines, PriceType djlx)
{
    ListSums sums;
    QSet<QString> numbers;
    for (const MainRow& line : lines) {
        numbers.insert(line.djh);
        const Decimal zk = my_round(line.zk);
        sums.sum_je += my_round(line.je);
        sums.sum_se += my_round(line.se);
        // The function is given the discount as a negative amount and returns a negative tax, so
        // subtracting it makes the sum positive. With tax, a discount of 11.30 that is 10.00
        // without gives -1.30, which adds 1.30.
        sums.sum_zk_je += zk;
        // With tax, the discount's tax is taken from the discount as printed; without, from the exact discount.
        sums.sum_zk_se -= file_discount_tax(line, djlx == PriceType::tax_inclusive ? -zk : -line.zk, djlx);
    }
    // Counts distinct numbers, so lines of one number count once even when they do not stand
    // together.
    sums.fp_sl = numbers.size();
    return sums;
}

QString money_text(const Decimal& amount)
{
    return group_thousands(my_round(amount).plain_text());
}

QString fp_sum_msg(std::span<const MainRow> lines, PriceType djlx)
{
    const ListSums sums = sum_list(lines, djlx);
    return fill("发票数量：{}\n金额合计：{}\n税额合计：{}\n价税合计：{}", sums.fp_sl, money_text(sums.sum_all_je()),
                money_text(sums.sum_all_se()), money_text(sums.sum_all_je() + sums.sum_all_se()));
}

} // namespace teskar
