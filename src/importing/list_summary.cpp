/*
 * Sums up an organized list for the user: the totals if both checks pass, else a warning. The
 * amounts are checked before the document limit, so a list that fails both is reported for its
 * amounts alone.
 */
#include "importing/list_summary.h"

#include "base/text.h"
#include "invoice/document_sums.h"

namespace teskar {
namespace {

QString totals_text(const ListSums& sums, PriceType price_type)
{
    constexpr auto totals = "发票数量:{},金额{},税额{},价税合计{}{}。核对正确，点击“生成”。导入后不可修改基础参数。";
    const Decimal net_total = sums.sum_all_je() + sums.sum_all_se();
    if (sums.sum_zk_je.is_zero())
        return fill(totals, sums.fp_sl, money_text(sums.sum_all_je()), money_text(sums.sum_all_se()),
                    money_text(net_total), "");

    // With a discount, the main figures are the sums before it, and the discount and the net total
    // follow. Where prices include tax, the discount is shown with its tax, so that it is in the
    // same terms as the prices.
    const QString discount =
        price_type == PriceType::tax_inclusive
            ? fill(",含税折扣{},净价税合计{}", money_text(sums.sum_zk_je + sums.sum_zk_se), money_text(net_total))
            : fill(",折扣{},净价税合计{}", money_text(sums.sum_zk_je), money_text(net_total));
    return fill(totals, sums.fp_sl, money_text(sums.sum_je), money_text(sums.sum_se),
                money_text(sums.sum_je + sums.sum_se), discount);
}

} // namespace

ListSummary summarize_list(std::span<const MainRow> lines, const Settings& settings)
{
    const ListSums sums = sum_list(lines, settings.djlx);
    ListSummary summary;
    if (!amounts_add_up(lines)) {
        summary.status = "警告：金额+税额=含税金额 校验错误。";
        summary.warning = summary.status;
    } else if (!documents_within_limit(lines, settings.fp_up)) {
        summary.status = "警告：发票上限 校验错误。";
        // The message box adds advice to the short text of the status bar.
        summary.warning =
            summary.status + "有单据超过设置的发票上限。\n可勾选拆分累加，或者在完整版、自定义模板中，手动设置单据号。";
    } else {
        summary.status = totals_text(sums, settings.djlx);
    }
    return summary;
}

} // namespace teskar
