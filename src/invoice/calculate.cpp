/*
 * Takes the list through in one pass. Each line is priced, gets its discount and is then numbered
 * from the line before it, which must already be finished. A refusal stops the pass and leaves the
 * earlier lines changed.
 */
#include "invoice/calculate.h"

#include "base/error.h"
#include "invoice/discount.h"
#include "invoice/pricing.h"
#include "invoice/special_levies.h"

namespace teskar {

namespace {

void write_out_blanks(MainRow& line)
{
    for (const MainField& field : main_fields)
        if (field.figure && (line.*field.figure).is_blank())
            line.*field.figure = 0;
}

void begin_list(MainRow& line)
{
    if (line.djh.isEmpty())
        line.djh = "1";
    line.xh = 1;
}

// After a line numbered 3, the next one of the same document gets 4, or 5 if the former line has a
// discount.
void follow(MainRow& line, const MainRow& former)
{
    // The details are inherited as a block, and only when the buyer's name is blank: a line that
    // names its buyer keeps its own blank fields.
    if (line.gfmc.isEmpty())
        for (const auto field : {&MainRow::gfmc, &MainRow::gfsh, &MainRow::gfdzdh, &MainRow::gfyhzh, &MainRow::bz})
            line.*field = former.*field;
    if (line.djh.isEmpty() && line.gfmc == former.gfmc)
        line.djh = former.djh;

    // On the invoice a discount is a line of its own, and takes the number between.
    line.xh = line.djh == former.djh ? former.xh + (former.zk.is_zero() ? 1 : 2) : 1;
}

void require_special_levy_first(const MainRow& line)
{
    if (line.xh == 1)
        return;
    if (has_deduction(line))
        throw Refusal("差额征税发票开具不应与其他项目混开。\n如果扣除额大于0，则此单据只能有1行商品明细。\n"
                      "如果误填到“扣除额”列，则需要清空“扣除额”列的内容。\n请修改好模板之后，再次导入。");
    if (is_reduced_levy(line))
        throw Refusal("减按征收发票开具不应与其他项目混开。\n如果税率为0.015，则此单据只能有1行商品明细。\n"
                      "请修改好模板之后，再次导入。");
}

} // namespace

void calculate(std::span<MainRow> lines, const Settings& settings)
{
    const MainRow* former = nullptr;
    for (MainRow& line : lines) {
        // Checked before blanks become 0, so that a missing rate cannot pass for a rate of 0.
        if (line.slv.is_blank())
            throw Refusal("税率不能为空，请补充完整后再导入。");
        write_out_blanks(line);
        price_line(line, settings);
        derive_discount(line, settings);
        if (former)
            follow(line, *former);
        else
            begin_list(line);
        require_special_levy_first(line);
        former = &line;
    }
}

} // namespace teskar
