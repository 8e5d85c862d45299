/*
 * Checks the texts shown after a list is read: the status line and warning from summarize_list,
 * and the invoice sums from fp_sum_msg. Lines are built by hand with amounts that agree or are off
 * on purpose, and the settings are the defaults but for the price type.
 */
#include "importing/list_summary.h"
#include "invoice/document_sums.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

MainRow line(const char* djh, Decimal je, Decimal se, Decimal hsje, Decimal zk = 0, Decimal hszk = 0)
{
    return {.djh = djh, .slv = 0.13_d, .je = je, .se = se, .hsje = hsje, .zk = zk, .hszk = hszk};
}

ListSummary summary_of(const std::vector<MainRow>& lines, PriceType djlx = PriceType::tax_inclusive)
{
    return summarize_list(lines, Settings(Config{.djlx = djlx}));
}

TEST(ListSummary, ShowsTheTotalsAndAnyDiscount)
{
    // The price type picks the discount shown, 11.30 with tax or 10.00 without; the net total is
    // 113 - 11.30 = 101.70 either way.
    const MainRow discounted = line("1", 100, 13, 113, 10, 11.3_d);
    const struct {
        std::vector<MainRow> lines;
        PriceType djlx;
        QString totals;
    } cases[] = {
        {{}, PriceType::tax_inclusive, "发票数量:0,金额0.00,税额0.00,价税合计0.00"},
        {{line("1", -1234567.5_d, -123, -1234690.5_d), line("2", 0.5_d, 0, 0.5_d)},
         PriceType::tax_inclusive,
         "发票数量:2,金额-1,234,567.00,税额-123.00,价税合计-1,234,690.00"},
        {{discounted},
         PriceType::tax_inclusive,
         "发票数量:1,金额100.00,税额13.00,价税合计113.00,含税折扣11.30,净价税合计101.70"},
        {{discounted},
         PriceType::tax_exclusive,
         "发票数量:1,金额100.00,税额13.00,价税合计113.00,折扣10.00,净价税合计101.70"},
    };
    for (const auto& [lines, djlx, totals] : cases) {
        const ListSummary summary = summary_of(lines, djlx);
        EXPECT_EQ(summary.status, totals + "。核对正确，点击“生成”。导入后不可修改基础参数。");
        EXPECT_EQ(summary.warning, "");
    }
    // Here the discount is already taken off each sum: 100 - 10 = 90 and 13 - 1.30 = 11.70.
    EXPECT_EQ(fp_sum_msg(std::vector{discounted}, PriceType::tax_inclusive),
              "发票数量：1\n金额合计：90.00\n税额合计：11.70\n价税合计：101.70");
}

TEST(ListSummary, WarnsOfTheFirstFailedTestAndStillSumsUp)
{
    // The amounts add up, so only the limit of the default settings is broken; the warning says
    // more than the status.
    const ListSummary over_limit = summary_of({line("1", 100000, 13000, 113000)});
    EXPECT_EQ(over_limit.status, "警告：发票上限 校验错误。");
    EXPECT_THAT(over_limit.warning, Holds("警告：发票上限 校验错误。有单据超过设置的发票上限。\n"));
    EXPECT_EQ(fp_sum_msg(std::vector{line("1", 100000, 13000, 113000)}, PriceType::tax_inclusive),
              "发票数量：1\n金额合计：100,000.00\n税额合计：13,000.00\n价税合计：113,000.00");

    // Off by 0.02 and over the limit as well, yet only the sum is reported, because that test
    // comes first.
    const ListSummary both = summary_of({line("1", 100000, 13000, 113000.02_d)});
    EXPECT_EQ(both.warning, "警告：金额+税额=含税金额 校验错误。");
    EXPECT_EQ(both.status, both.warning);
}

} // namespace
} // namespace teskar::test
