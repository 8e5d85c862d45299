/*
 * Checks pricing, discounts, line numbering, special levies and merging on lines written in the
 * short notation. Most cases pass through calculate and are compared either by the columns their
 * outcome names or by the full text of the Refusal. Merge cases mostly call merge directly on
 * figures given by hand. The last one runs calculate, merge and calculate again, because merging
 * blanks the amounts of the lines it folds.
 */
#include "invoice/calculate.h"
#include "invoice/merge.h"
#include "invoice/special_levies.h"
#include "line_notation.h"

namespace teskar::test {
namespace {

// For expect_figures the outcome is a line in notation, for expect_refusals the whole message. The
// choices are the texts that config_of understands, and an empty string leaves the default Config.
struct Case {
    const char* choices;
    const char* line;
    const char* outcome;
};

std::vector<MainRow> calculated(const QString& choices, std::vector<MainRow> lines)
{
    calculate(lines, Settings(config_of(choices)));
    return lines;
}

void expect_figures(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.choices) + ' ' + c.line);
        // Columns are compared as text, so 100 and 100.00 are different results. A column that the
        // outcome leaves out is not checked at all.
        expect_line(calculated(c.choices, {line_of(c.line)}).front(), c.outcome);
    }
}

void expect_refusals(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        // Buyer and goods are given to every line because several messages quote them.
        const auto lines = lines_of(QString(c.line).split(';'), "gfmc=甲 spmc=笔");
        EXPECT_EQ(error_of<Refusal>([&] { calculated(c.choices, lines); }), c.outcome) << c.line;
    }
}

TEST(Pricing, TakesTheTaxOutOfInclusivePricesAsEachSoftwareDoes)
{
    // Three pieces at 10.00 make 30.00, and 30.00 / 1.13 = 26.5486... 航信 keeps that amount at full
    // length, while 百望 rounds it to 26.55 and gets the price from there: 26.55 / 3 = 8.85. A
    // deduction lowers only the base of the tax: (1000 - 200) / 1.06 * 0.06 = 45.28, and the
    // amount is 1000 - 45.28 = 954.72. The reduced levy takes 1050 / 1.05 * 0.015 = 15.00. If
    // quantity and price are both given, a contradicting hsje of 99 gives way to their product.
    expect_figures({
        {"航信", "sl=3 hsdj=10.00", "hsje=30.00 je=26.54867256637168141592920354 se=3.45 dj=8.849557522123893805"},
        {"百望", "sl=3 hsdj=10.00", "je=26.55 se=3.45 dj=8.850000000000000000"},
        {"百望 电子 含税倒算", "sl=3 hsdj=10.00", "je=26.55 se=3.45 dj=8.849558"},
        {"百望 电子 含税精准", "sl=3 hsdj=10.00", "dj=8.849557522123893805"},
        {"百望 电子 含税倒算", "sl=100 hsdj=0.01", "hsje=1.00 je=0.88 se=0.12 dj=0.008849557522123894"},
        {"航信", "hsje=100 dj=7", "sl=0 hsdj=0 je=88.49557522123893805309734513 se=11.50 hsje=100.00 dj=7"},
        {"Ukey", "hsje=100", "je=88.50 se=11.50 dj=0"},
        {"航信", "hsje=113.00", "je=100 se=13.00 hsje=113.00"},
        {"百望", "sl=1 hsje=1050.00 slv=0.015", "hsdj=1050.00 se=15.00 je=1035.00 dj=1035.000000000000000000"},
        {"航信", "sl=2 hsje=1000.00 slv=0.06 kce=200.00", "hsdj=500.00 se=45.28 je=954.72 dj=477.360000000000000000"},
        {"航信", "hsje=1015 slv=0.015 kce=1015", "se=0.00 je=1015.00"},
        {"百望", "sl=3 hsje=10.00", "hsdj=3.333333333333333333333333333 je=8.85 dj=2.950000000000000000 se=1.15"},
        {"百望", "hsdj=4.00 hsje=10.00", "sl=2.5"},
        {"百望", "sl=2 hsdj=5 hsje=99", "hsje=10.00"},
        {"航信", "sl=-1 hsdj=113.00", "je=-100 se=-13.00 hsje=-113.00"},
    });
}

TEST(Pricing, AddsTheTaxToExclusivePrices)
{
    // The given price stays if quantity times price rounds to the amount: 3 * 33.333333 gives
    // 100.00, but 3 * 33.33 gives 99.99, so the price becomes 100 / 3. In the electronic case the
    // price counts with six decimals: 1.234565 * 1000 = 1234.565 rounds to 1234.57 and fits.
    // Otherwise 1.2345649 gives 1234.56, does not fit, and is replaced by 1.23457. An amount of
    // 0.004 counts as missing and is worked out as 2 * 3.
    expect_figures({
        {"不含税", "sl=3 dj=33.333333 je=100", "je=100.00 dj=33.333333 hsdj=37.66666629 se=13.00 hsje=113.00"},
        {"不含税", "sl=3 dj=33.33 je=100", "dj=33.33333333333333333333333333 hsdj=37.66666666666666666666666666"},
        {"不含税 电子 含税倒算", "sl=1000 dj=1.2345649 je=1234.57",
         "dj=1.234565 hsdj=1.39505845 se=160.49 hsje=1395.06"},
        {"不含税 含税倒算", "sl=1000 dj=1.2345649 je=1234.57", "dj=1.23457 hsdj=1.3950641 se=160.49 hsje=1395.06"},
        {"不含税", "sl=2.5 dj=3.999", "je=10.00 hsdj=4.51887 se=1.30 hsje=11.30"},
        {"不含税", "dj=3 je=100", "sl=33.33333333333333333333333333 hsdj=3.39 se=13.00 hsje=113.00"},
        {"不含税", "sl=7 je=100 slv=0.06",
         "dj=14.28571428571428571428571429 hsdj=15.14285714285714285714285715 se=6.00"},
        {"不含税", "je=100 hsdj=5", "sl=0 dj=0 se=13.00 hsje=113.00 hsdj=5"},
        {"不含税", "sl=2 dj=3 je=0.004 slv=0", "je=6.00 se=0.00 hsje=6.00"},
    });
}

TEST(Pricing, RefusesWhatCannotBePriced)
{
    // What matters is the value in cents: 0.004 alone counts as an incomplete line, and 0.001 *
    // 1.00 as an amount of 0. A deduction may equal the amount with tax but not pass it by a cent.
    expect_refusals({
        {"", "hsje=1 slv=", "税率不能为空，请补充完整后再导入。"},
        {"", "hsje=0.004",
         "错误：\n模板中，某行的数量、含税单价、含税金额，填写不完整。\n解决：\n找到数据为0或空值的行，填写完整，保存关闭后，再重新导入。\n"
         "--------\n【行内容】\n购方名称:甲\n商品名称:笔\n数量:0\n含税单价:0\n含税金额:0.00"},
        {"不含税", "dj=3",
         "错误：\n模板中，某行的数量、单价、金额，填写不完整。\n解决：\n找到数据为0或空值的行，填写完整，保存关闭后，再重新导入。\n"
         "--------\n【行内容】\n购方名称:甲\n商品名称:笔\n数量:0\n单价:3\n金额:0"},
        {"", "sl=0.001 hsdj=1.00", "【错误】某行明细的金额为0，请检查。"},
        {"不含税", "sl=1 dj=0.004", "【错误】某行明细的金额为0，请检查。"},
        {"", "hsje=100 kce=100.01", "扣除额必须小于等于含税金额。"},
        {"", "hsje=100 kce=-1", "扣除额必须大于等于0"},
        {"不含税", "je=1000 slv=0.06 kce=200",
         "模板中包含扣除额，则单价类型必须设置为：含税。\n如果是误填到“扣除额”列，请先清空“扣除额”列的内容。"},
        {"不含税", "je=1000 slv=0.015",
         "1.5%税率的减按征收，则单价类型必须设置为：含税。\n如果是税率填写错误，请修改模板中的税率。"},
    });
}

TEST(Discount, FollowsFromTheColumnThatIsGiven)
{
    // A rate goes before both amounts. Without one, zk decides for exclusive prices and hszk for
    // inclusive ones. Signs are dropped, so -12.345 becomes 12.35. Seven percent of 100 shows the
    // rounding: 航信 takes it from 88.4955... and gets 6.1946..., while 百望 takes it from 88.50, gets
    // 6.195 and rounds to 6.20. On a negative line a discount passes only if it rounds to 0.00.
    expect_figures({
        {"不含税", "je=100 zklv=0.15 zk=1", "zk=15.0000 hszk=16.95 zklv=0.15"},
        {"不含税", "je=100 zk=-12.345 hszk=1", "zk=12.35 hszk=13.96 zklv=0"},
        {"不含税", "je=100 hszk=11.30", "zk=10.00 hszk=11.30"},
        {"不含税", "je=100 zklv=-1", "zk=100.00 zklv=1"},
        {"航信", "hsje=113 zklv=0.15", "zk=15.00 hszk=16.95"},
        {"航信", "hsje=113 hszk=10 zk=1", "zk=8.849557522123893805309734513 hszk=10.00"},
        {"航信", "hsje=113 zk=7.005", "zk=7.01 hszk=7.92"},
        {"航信", "hsje=100 zklv=0.07", "zk=6.194690265486725663716814159 hszk=7.00"},
        {"百望", "hsje=113 zklv=0.15", "zk=15.00 hszk=16.95"},
        {"Ukey", "hsje=113 hszk=10", "zk=8.85 hszk=10.00"},
        {"百望", "hsje=100 zklv=0.07", "zk=6.20 hszk=7.00"},
        {"不含税", "je=-100 hszk=0.004", "zk=0.00 hszk=0.00"},
        {"航信", "sl=-1 hsdj=113.00 zk=0.001", "je=-100 zk=0.00 hszk=0.00"},
    });
}

TEST(Discount, IsRefusedBeyondTheLine)
{
    // For inclusive prices the message quotes the discount with tax, 150 * 1.13 = 169.50. Next to
    // a deduction even a zk of 0.001 is refused, although it would round to nothing.
    expect_refusals({
        {"不含税", "je=100 zk=150",
         "折扣金额不正确，已超过本行金额。请检查修改。\n购方名称：甲\n商品名称：笔\n金额：100.00\n折扣：150.00"},
        {"百望", "hsje=113 zk=150",
         "折扣金额不正确，已超过本行金额。请检查修改。\n购方名称：甲\n商品名称：笔\n含税金额：113.00\n含税折扣：169.50"},
        {"不含税", "je=-100 zk=5",
         "折扣金额不正确，已超过本行金额。请检查修改。\n购方名称：甲\n商品名称：笔\n金额：-100.00\n折扣：5.00"},
        {"", "hsje=113 zklv=1.2", "折扣和含税折扣必须大于0，折扣率必须介于0-1之间。"},
        {"", "hsje=113 kce=10 zk=0.001", "计算失败。有扣除额时，不应有折扣。"},
        {"", "hsje=1050 slv=0.015 hszk=105",
         "1.5%税率的减按征收，则折扣必须为0。\n如果是税率填写错误，请修改模板中的税率。"},
    });
}

TEST(Calculate, ContinuesTheLineBeforeAndLeavesANumberForEachDiscount)
{
    const auto lines = calculated("", lines_of({"gfmc=甲 gfsh=A bz=急", "zk=5.00 gfsh=B bz=缓", "djh=1 gfmc=甲",
                                                "djh=2 gfmc=甲", "gfmc=乙", "gfmc=丙", "djh=2 gfmc=乙"},
                                               "hsje=113"));
    // The second line names no buyer, so it belongs to the line before and takes over its gfsh and
    // bz in place of its own B and 缓. Its discount will need a line of its own, so xh 3 is left
    // free and the next line gets 4. Numbering starts again whenever djh changes, and neighbouring
    // lines with a blank djh count on together.
    EXPECT_EQ(column_of(lines, "djh"), "1,1,1,2,,,2");
    EXPECT_EQ(column_of(lines, "xh"), "1,2,4,1,1,2,1");
    expect_line(lines[1], "gfmc=甲 gfsh=A bz=急");
}

TEST(SpecialLevies, MustOpenTheirDocument)
{
    // The tested line comes second, behind an ordinary one. If it has both levies, the deduction
    // is the one reported. The rate is compared by value, so 0.0150 is the reduced levy too.
    const auto after_another = [](const char* line) {
        return error_of<Refusal>([&] { calculated("", lines_of({"", line}, "hsje=113")); });
    };
    EXPECT_THAT(after_another("kce=1 slv=0.015"), Holds("差额征税发票开具不应与其他项目混开。"));
    EXPECT_THAT(after_another("slv=0.0150"), Holds("减按征收发票开具不应与其他项目混开。"));
}

TEST(SpecialLevies, NameEverythingThatTheyDoNotGoWith)
{
    const auto refusal = [](const QStringList& list, const Config& config) {
        return error_of<Refusal>([&] { check_special_levies(traits_of(lines_of(list)), Settings(config)); });
    };
    // All five conflicts of the deduction are gathered in one message, and the conflicts of the
    // reduced levy are not added to it. Splitting is on by default, which is why the later cases
    // turn it off.
    EXPECT_EQ(refusal({"kce=1", "slv=0.015", "zklv=0.1"}, {.djlx = PriceType::tax_exclusive, .is_djhb = true}),
              "模板中包含扣除额，则单价类型必须设置为：含税。\n模板中包含扣除额，则自动拆分累加，必须设置为：不勾选。\n"
              "模板中包含扣除额，则合并舍位，必须设置为：不勾选。\n模板中包含扣除额，则税率不能是0.015。\n"
              "模板中包含扣除额，则折扣必须为0。\n如果是误填到“扣除额”列，请先清空“扣除额”列的内容。");
    EXPECT_EQ(refusal({"slv=0.015", "hszk=1"}, {.is_cflj = false}),
              "1.5%税率的减按征收，则折扣必须为0。\n如果是税率填写错误，请修改模板中的税率。");
    EXPECT_EQ(refusal({"kce=1"}, {.is_cflj = false}), "(nothing thrown)");
    EXPECT_EQ(refusal({"zk=1"}, {}), "(nothing thrown)");
}

TEST(Merge, FoldsLikeLinesAcrossDocuments)
{
    // Both prices round to 1.00 at two digits, so 10 and 5 pieces fold into the first line across
    // the two documents. Its amounts become blank and have to be calculated again. The line that
    // meets no partner keeps its amounts, but its price is rounded as well.
    const auto lines = merge(lines_of({"djh=1 spmc=螺丝 sl=10 dj=1.004 je=10.04 se=1.31 hsje=11.35",
                                       "djh=1 spmc=螺母 sl=4 dj=0.5 je=2 se=0.26 hsje=2.26",
                                       "djh=2 spmc=螺丝 sl=5 dj=0.995 je=4.98 se=0.65 hsje=5.63"},
                                      "gfmc=甲 zk=0 hszk=0"),
                             2, PriceType::tax_exclusive);
    ASSERT_EQ(lines.size(), 2U);
    expect_line(lines[0], "djh=1 spmc=螺丝 sl=15 dj=1.00 je= se= hsje= zk=0 hszk=0");
    expect_line(lines[1], "djh=1 spmc=螺母 sl=4 dj=0.50 je=2 se=0.26 hsje=2.26");
}

TEST(Merge, TellsLinesApartByBuyerGoodsRateAndRoundedPrice)
{
    for (const char* difference : {"gfmc=乙", "gfsh=1", "spmc=纸", "ggxh=大", "jldw=箱", "slv=0.09", "hsdj=1.02"})
        EXPECT_EQ(merge(lines_of({"", difference}, "sl=1 hsdj=1"), 2, PriceType::tax_inclusive).size(), 2U)
            << difference;

    // Inclusive prices round a tie up, so 1.005 becomes 1.01 and meets 1.014. Exclusive prices
    // round it to the even digit, 1.00, and the lines stay apart.
    const auto ties = lines_of({"sl=1 dj=1.005 hsdj=1.005", "sl=1 dj=1.014 hsdj=1.014"});
    EXPECT_EQ(column_of(merge(ties, 2, PriceType::tax_inclusive), "hsdj"), "1.01");
    EXPECT_EQ(column_of(merge(ties, 2, PriceType::tax_exclusive), "dj"), "1.00,1.01");
}

TEST(Merge, RefusesToFoldASpecialLevy)
{
    const auto refusal = [](const QStringList& list) {
        return error_of<Refusal>([&] { merge(lines_of(list, "sl=1 hsdj=1000"), 2, PriceType::tax_inclusive); });
    };
    EXPECT_THAT(refusal({"kce=200", ""}), Holds("扣除额，则合并舍位"));
    EXPECT_THAT(refusal({"", "kce=200"}), Holds("扣除额，则合并舍位"));
    EXPECT_THAT(refusal({"slv=0.015", "slv=0.015"}), Holds("减按征收，则合并舍位"));
    // A deduction is no obstacle as long as its line has nothing to fold with.
    EXPECT_EQ(refusal({"kce=200", "spmc=纸"}), "(nothing thrown)");
}

TEST(Merge, KeepsADiscountRateOnlyIfItHoldsForTheWholeGroup)
{
    // Since a rate goes before the amounts, keeping 0.1 for the mixed group would raise the
    // discount from 11.30 to 113.00. The rate is therefore set to 0 unless both lines share it,
    // and the summed discount counts.
    const auto merged = [](const char* second) {
        const auto lines = calculated("", lines_of({"sl=1 zklv=0.1", second}, "hsdj=113.00"));
        return calculated("", merge(lines, 8, PriceType::tax_inclusive)).front();
    };
    expect_line(merged("sl=9"), "sl=10 hsje=1130.00 hszk=11.30 zklv=0");
    expect_line(merged("sl=9 zklv=0.1"), "hszk=113.00 zklv=0.1");
}

} // namespace
} // namespace teskar::test
