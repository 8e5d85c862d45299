#pragma once

#include "importing/list_row.h"
#include "jobs/worker_message.h"
#include "storage/settings.h"

#include <vector>

namespace teskar {

/// The most GBK bytes of the texts whose limit depends on the kind of invoice.
struct ByteLimits {
    int buyer_details = 100; ///< address and telephone; bank and account
    int goods_name = 92;
    int specification = 40;
    int unit = 32;

    /// What the chosen invoicing software takes for the chosen invoice type.
    static ByteLimits of(const Settings& settings);
};

/// When deductions and the 1.5 % reduced levy are tested against the price type, splitting, merging and discounts.
enum class SpecialLevyCheck { never, before_rates, after_rates };

/// The points in which the checks of the templates differ. The initial values are those of the full template.
struct RowRules {
    ByteLimits limits;
    bool warn_of_nameless_rows = true;
    bool refuse_long_remark = true; ///< otherwise it is cut like any other text
    bool refuse_deduction_with_discount = true;
    bool check_tax_number = true;
    SpecialLevyCheck special_levies = SpecialLevyCheck::before_rates;
    bool mark_one_percent = true; ///< under 航信
    /// A row without a buyer also takes the remark above unless it has its own, and nothing from a row without a buyer.
    bool fill_down_remark = false;
    bool trim_broken_remark = true; ///< under 百望 and Ukey, a remark that asks for a line break is trimmed

    QString bad_policy_flag = "优惠政策标识{}内容不正确，可选范围【空，0,1】";
    QString unreadable_rate = "税率“{}”填写不正确，或未填写，请检查。";
    QString illegal_rate = "导入失败。原因：模板中第{0}行税率:{1}不合法。"; ///< the line's number, and its rate
};

/// Makes working lines, with ids from 1, of the cleaned rows of a list: drops the rows without a goods name, cuts texts
/// to their limits, checks flags and rates, fills buyers down and turns the remarks' "\n" marks into line breaks.
/// Rates that the goods-code library is to supply are not checked and come out as 0.
/// Throws a Refusal at the first check that fails.
std::vector<MainRow> check_rows(std::vector<ListRow> rows, const RowRules& rules, const Settings& settings,
                                MessageSink& sink);

} // namespace teskar
