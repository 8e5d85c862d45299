/*
 * Detects the two special levies and refuses what they cannot go with. A whole list is reduced to
 * its traits, which are held against the settings so that one refusal gathers all conflicts; a
 * single line is tested against one treatment. Both paths share the same wording.
 */
#include "invoice/special_levies.h"

#include "base/error.h"

#include <QStringList>

#include <array>

namespace teskar {

namespace {

/// A refusal has one sentence for each demand, all with the same opening, and then a hint.
struct Wording {
    const char* opening;
    const char* hint;
};

constexpr Wording deduction{"模板中包含扣除额，", "如果是误填到“扣除额”列，请先清空“扣除额”列的内容。"};
constexpr Wording reduced_levy{"1.5%税率的减按征收，", "如果是税率填写错误，请修改模板中的税率。"};

QString demand_against(Treatment treatment)
{
    // In the order of the enumerators.
    constexpr std::array demands{"则单价类型必须设置为：含税。", "则自动拆分累加，必须设置为：不勾选。",
                                 "则合并舍位，必须设置为：不勾选。", "则折扣必须为0。"};
    // A new enumerator needs its sentence at the same position; without one, `at` throws
    // std::out_of_range.
    return demands.at(static_cast<std::size_t>(treatment));
}

[[noreturn]] void refuse(const Wording& wording, const QStringList& demands)
{
    QString text;
    for (const QString& demand : demands)
        text += wording.opening + demand + '\n';
    throw Refusal(text + wording.hint);
}

} // namespace

bool has_deduction(const MainRow& line)
{
    return !line.kce.is_zero();
}

bool is_reduced_levy(const MainRow& line)
{
    // The match is exact: 0.015 counts, a rate still written as 1.5 does not.
    static const Decimal rate = 0.015_d;
    return line.slv == rate;
}

bool has_discount(const MainRow& line)
{
    return !line.zk.is_zero() || !line.hszk.is_zero() || !line.zklv.is_zero();
}

ListTraits traits_of(std::span<const MainRow> lines)
{
    ListTraits list;
    for (const MainRow& line : lines) {
        // Once set, a trait stays set; an empty list has none.
        list.is_kce |= has_deduction(line);
        list.is_jazs |= is_reduced_levy(line);
        list.is_zk |= has_discount(line);
    }
    return list;
}

void check_special_levies(const ListTraits& list, const Settings& settings)
{
    if (!list.is_kce && !list.is_jazs)
        return;

    QStringList demands;
    if (settings.djlx != PriceType::tax_inclusive)
        demands << demand_against(Treatment::tax_exclusive_pricing);
    if (settings.is_cflj)
        demands << demand_against(Treatment::splitting);
    if (settings.is_djhb)
        demands << demand_against(Treatment::merging);
    // Worded to follow the deduction opening, which `refuse` gets whenever `is_kce` is set.
    if (list.is_kce && list.is_jazs)
        demands << "则税率不能是0.015。";
    // Traits span the list, so a discount conflicts even when another line has the deduction.
    if (list.is_zk)
        demands << demand_against(Treatment::discounting);
    if (!demands.isEmpty())
        refuse(list.is_kce ? deduction : reduced_levy, demands);
}

void refuse_special_levy(const MainRow& line, Treatment treatment)
{
    if (has_deduction(line) || is_reduced_levy(line))
        refuse(has_deduction(line) ? deduction : reduced_levy, {demand_against(treatment)});
}

} // namespace teskar
