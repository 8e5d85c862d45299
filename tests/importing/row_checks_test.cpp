/*
 * Runs a few hand-built rows through check_rows with chosen RowRules and default Settings, then
 * looks at the rows that come back or at the text of the Refusal. The switches decide whether a
 * row is refused, altered or left alone, and in which order two refusals compete.
 */
#include "importing/row_checks.h"
#include "support/recording_sink.h"
#include "support/testing.h"

// The rules of the two fixed templates are tested by reading lists. These are the choices that neither of them makes.
namespace teskar::test {
namespace {

std::vector<MainRow> checked(std::vector<ListRow> rows, const RowRules& rules)
{
    RecordingSink sink;
    return check_rows(std::move(rows), rules, Settings(), sink);
}

TEST(RowChecks, CanLeaveALineToTheChecksThatFollow)
{
    // One row breaks several rules at once: a remark one character too long, a deduction next to a
    // discount, and a rate of 0.01. With the switches off it passes, the remark cut from 116 to
    // 115 characters and syyhzcbz left blank.
    const ListRow row{{.gfsh = "91-1", .bz = QString("字").repeated(116), .spmc = "笔", .kce = 1, .zk = 1}, "0.01"};
    const MainRow line = checked({row}, {.refuse_long_remark = false,
                                         .refuse_deduction_with_discount = false,
                                         .check_tax_number = false,
                                         .special_levies = SpecialLevyCheck::never,
                                         .mark_one_percent = false})[0];
    EXPECT_EQ(line.bz.size(), 115);
    EXPECT_EQ(line.syyhzcbz, "");
}

TEST(RowChecks, CanTestTheReducedLevyAfterTheRates)
{
    const RowRules rules{.special_levies = SpecialLevyCheck::after_rates, .illegal_rate = "税率{1}"};
    const ListRow reduced{{.spmc = "房"}, "1.5"};
    // The reduced levy stands first in the list, yet the 17.0 behind it is reported first, as
    // 0.17. The levy is refused only once every rate has passed.
    EXPECT_EQ(error_of<Refusal>([&] { checked({reduced, {{.spmc = "笔"}, 17.0}}, rules); }), "税率0.17");
    EXPECT_THAT(error_of<Refusal>([&] { checked({reduced}, rules); }), Holds("1.5%税率的减按征收"));
}

TEST(RowChecks, CanFillRemarksDownWithoutLosingAny)
{
    const auto row = [](const char* gfmc, const char* bz) {
        return ListRow{{.gfmc = gfmc, .bz = bz, .spmc = "笔"}, 0.0};
    };
    QStringList filled;
    // A blank remark is filled only below a named buyer, so the second row stays empty while the
    // fourth repeats 二. The last row takes the buyer but keeps its own 三.
    for (const MainRow& line :
         checked({row("", "一"), row("", ""), row("甲", "二"), row("", ""), row("", "三")}, {.fill_down_remark = true}))
        filled << line.gfmc + line.bz;
    EXPECT_EQ(filled.join('|'), "一||甲二|甲二|甲三");
}

} // namespace
} // namespace teskar::test
