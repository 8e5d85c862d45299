/*
 * Fills the rates of the goods library from the catalogue or from a fixed rate, as RateOptions
 * asks. A test stores goods whose codes stand for the different situations, calls
 * fill_library_rates, and compares the outcome with the rate column joined by commas in id order.
 * A catalogue rate that cannot be used raises an error that must leave all stored rates alone.
 */
#include "codes/rate_matching.h"
#include "library_fixture.h"

namespace teskar::test {
namespace {

using RateMatching = LibraryFixture;

TEST_F(RateMatching, DecidesByTheOptionsAndThenByTheCatalogue)
{
    const struct {
        RateOptions options;
        const char* rates;
        RateOutcome outcome;
    } cases[] = {
        {{}, "0.06,0.09,,0.0,0.03,0.03,", RateOutcome::left_undecided},
        {{.priority_slv = "13%"}, "0.06,0.09,0.13,0.0,0.03,0.03,", RateOutcome::done},
        {{.is_overwrite = true, .priority_slv = "9%"}, "0.09,0.09,0.09,0.0,,,", RateOutcome::done},
        {{.is_part_duty_free = true, .fix_slv = "0"}, "0.06,免税,0,0,0.03,0.03,", RateOutcome::done},
    };
    // Without options, 运输服务 with its "9%、13%" stays blank and makes the outcome left_undecided; a
    // priority of 13% settles it as 0.13. Overwriting also empties the rates of goods whose code
    // gives none, so both 0.03 entries vanish. In the last case the fixed 0 goes to blank rows
    // that have a code, except that the vegetable becomes 免税.
    for (const auto& [options, rates, outcome] : cases) {
        db.clear_table("spbm");
        add("filled in", "1010101010000000000", "0.06");
        add("vegetable", "1010112010000000000", Value());
        add("two rates", "3010101020100000000");
        add("zero rate", "3010301010000000000");
        add("a word", "6010000000000000000", "0.03");
        add("not listed", "999", "0.03");
        add("no code");
        EXPECT_EQ(fill_library_rates(db, options), outcome) << rates;
        EXPECT_EQ(library("slv").join(','), rates);
    }

    // The rows are those of the last case above. The blanks and the minus must not show in the
    // result, which is plain 0.0.
    db.run("UPDATE spbmall SET zzssl = ' -0% ' WHERE spbm = '3010301010000000000'");
    EXPECT_EQ(fill_library_rates(db, {.is_overwrite = true, .priority_slv = "9%"}), RateOutcome::done);
    EXPECT_EQ(library("slv").join(','), "0.09,0.09,0.09,0.0,,,") << "a minus before the zero rate";
}

TEST_F(RateMatching, StopsAtACatalogueRateThatIsNoWholePercentageBelowAHundred)
{
    db.run(
        "INSERT INTO spbmall (spbm, spbmjc, zzssl) VALUES ('1090000000000000000', '某物', 'abc%'), "
        "('1090000000000000001', '某物', '13.5%'), ('1090000000000000002', '某物', '13.0%'), ('1090000000000000003', '某物', '130%'), "
        "('1090000000000000004', '某物', '-13%'), ('1090000000000000005', '某物', '99999999999999999999%'), "
        "('1090000000000000006', '某物', '100%')");
    // "13.0%" is refused for its decimal point although its value is whole, and 100% itself
    // already lies outside the range.
    const struct {
        const char *spbm, *error;
    } cases[] = {
        {"1090000000000000000", "税收分类编码1090000000000000000的税率“abc%”不是数字。"},
        {"1090000000000000001", "税收分类编码1090000000000000001的税率“13.5%”不是整数百分比。"},
        {"1090000000000000002", "税收分类编码1090000000000000002的税率“13.0%”不是整数百分比。"},
        {"3040502020100000000", "税收分类编码3040502020100000000的税率“1.5%”不是整数百分比。"},
        {"1090000000000000003", "税收分类编码1090000000000000003的税率“130%”不在0%到100%之间。"},
        {"1090000000000000004", "税收分类编码1090000000000000004的税率“-13%”不在0%到100%之间。"},
        {"1090000000000000005", "税收分类编码1090000000000000005的税率“99999999999999999999%”不在0%到100%之间。"},
        {"1090000000000000006", "税收分类编码1090000000000000006的税率“100%”不在0%到100%之间。"},
    };
    for (const auto& [spbm, error] : cases) {
        db.clear_table("spbm");
        // Overwriting would turn this row's 0.06 into 0.09. That it stays shows that nothing is
        // written once a later row fails.
        add("filled in", "1010101010000000000", "0.06");
        add("unreadable", spbm, "0.13");
        EXPECT_EQ(error_of<Error>([&] { fill_library_rates(db, {.is_overwrite = true}); }), error);
        EXPECT_EQ(library("slv").join(','), "0.06,0.13") << spbm;
    }

    // A fixed rate leaves the catalogue unread.
    EXPECT_EQ(fill_library_rates(db, {.is_overwrite = true, .fix_slv = "0.03"}), RateOutcome::done);
}

TEST_F(RateMatching, FindsNothingToFill)
{
    add("filled in", "1010101010000000000", "0.06");
    add("no code", Value());
    // One row already has a rate and overwriting is off, and the other has no code, so even a
    // fixed rate finds no row to go to.
    EXPECT_EQ(fill_library_rates(db, {.fix_slv = "0.13"}), RateOutcome::nothing_to_fill);
}

} // namespace
} // namespace teskar::test
