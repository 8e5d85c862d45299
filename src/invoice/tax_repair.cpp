#include "invoice/tax_repair.h"

#include "base/text.h"
#include "invoice/document_sums.h"
#include "invoice/special_levies.h"

#include <algorithm>

namespace teskar {

namespace {

/// Restoring the total can bring the difference back to the limit, so a repair may take more than one round.
constexpr int most_rounds = 20;

bool within_limit(const Decimal& se_cha, Software kprj)
{
    return kprj == Software::hangxin ? se_cha.abs() <= 1.27_d : se_cha.abs() < 1.13_d;
}

Decimal tax_of_amount(const MainRow& line)
{
    return my_round(my_round(line.je) * line.slv);
}

/// Returns by how much the line's total has fallen.
Decimal reset_tax(MainRow& line)
{
    const Decimal org_hsje = line.hsje;
    line.se = tax_of_amount(line);
    line.hsje = my_round(line.je) + line.se;
    // The workbooks print the price with tax beside this total, so the two have to agree.
    if (line.hsje != org_hsje && !line.sl.is_zero())
        line.hsdj = line.hsje / line.sl;
    return org_hsje - line.hsje;
}

/// Resets the tax of lines that add to `se_cha`, from the last one up, until the rest is within the limit.
/// Returns by how much the document's total has fallen.
Decimal reset_taxes(std::span<MainRow> document, Decimal se_cha, Software kprj)
{
    Decimal adjust_se;
    for (auto line = document.rbegin(); line != document.rend() && !within_limit(se_cha, kprj); ++line) {
        const Decimal row_se_cha = tax_of_amount(*line) - line->se;
        if (row_se_cha * se_cha > 0) {
            adjust_se += reset_tax(*line);
            se_cha -= row_se_cha;
        }
    }
    return adjust_se;
}

/// The amount that adds `adjust_se` to the line's total, or as much of it as leaves the amount its sign and more than
/// its discount. Nothing if the line has nothing to give.
std::optional<Decimal> adjusted_amount(const MainRow& line, const Decimal& adjust_se)
{
    const Decimal wanted = my_round((line.hsje + adjust_se) / (line.slv + 1));
    const Decimal sign = line.je < 0 ? -1 : 1;
    if (adjust_se * sign > 0)
        return wanted;

    const Decimal least = my_round(line.zk).abs() + 0.01_d;
    if (my_round(line.je).abs() <= least)
        return std::nullopt;
    return std::max(wanted * sign, least) * sign;
}

/// Offers `adjust_se` to the last line, and what that cannot take to the line before. Returns what is left over.
Decimal restore_total(std::span<MainRow> document, Decimal adjust_se)
{
    for (auto line = document.rbegin(); line != document.rend() && !adjust_se.is_zero(); ++line) {
        const auto je = adjusted_amount(*line, adjust_se);
        if (!je)
            continue;
        line->je = *je;
        adjust_se += reset_tax(*line);
        if (!line->sl.is_zero() && !line->dj.is_zero())
            line->dj = (line->je / line->sl).quantize(18, Rounding::half_even);
    }
    return adjust_se;
}

void repair(std::span<MainRow> document, Software kprj, MessageSink& sink)
{
    const QString& djh = document.front().djh;
    Decimal adjust_se;
    for (int round = 0;; ++round) {
        const Decimal se_cha = tax_difference(document);
        if (within_limit(se_cha, kprj))
            break;
        if (round == most_rounds)
            throw Refusal(fill("单据号{}税额差，{}超过范围，没有调整完毕。", djh, se_cha));
        adjust_se += reset_taxes(document, se_cha, kprj);
        adjust_se = restore_total(document, adjust_se);
    }
    if (!adjust_se.is_zero())
        sink.notice(fill("单据号{}恢复含税金额，超过范围，没有调整完毕。", djh));
}

} // namespace

Decimal tax_difference(std::span<const MainRow> document)
{
    Decimal se_cha;
    for (const MainRow& line : document)
        se_cha += tax_of_amount(line) - line.se;
    return se_cha;
}

void repair_tax_differences(std::span<MainRow> lines, Software kprj, MessageSink& sink)
{
    const ListTraits list = traits_of(lines);
    if (list.is_kce || list.is_jazs)
        return;
    for (const auto document : editable_documents_of(lines))
        repair(document, kprj, sink);
}

} // namespace teskar
