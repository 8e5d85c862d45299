/*
 * Checks the values that Settings derives from a Config, and how a NameList tidies its names.
 */
#include "storage/settings.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

TEST(Settings, DerivesInvoiceTypePurchaseFlagAndLineCap)
{
    using enum InvoiceType;
    using enum Software;
    // A purchase is told by sgbz, so electronic_purchase and platform_purchase fall back to their
    // plain types in kplx, while paper_purchase stays. Of these pairs only ukey with electronic
    // lowers the line cap to 100.
    const struct {
        Software kprj;
        InvoiceType chosen;
        InvoiceType kplx;
        const char* sgbz;
        int max_row;
    } cases[] = {{ukey, paper, paper, "0", 2000},
                 {hangxin, paper_purchase, paper_purchase, "1", 2000},
                 {ukey, paper_purchase, paper_purchase, "02", 2000},
                 {hangxin, electronic, electronic, "0", 2000},
                 {ukey, electronic, electronic, "0", 100},
                 {baiwang, electronic_purchase, electronic, "02", 2000},
                 {baiwang, platform_purchase, platform_ordinary, "1", 2000}};
    for (const auto& [kprj, chosen, kplx, sgbz, max_row] : cases) {
        SCOPED_TRACE(choice_text(kprj) + choice_text(chosen));
        const Settings settings(Config{.kprj = kprj, .kplx = chosen});
        EXPECT_EQ(settings.kplx, kplx);
        EXPECT_EQ(settings.sgbz, sgbz);
        EXPECT_EQ(settings.cflj_max_row, max_row);
    }
}

TEST(Settings, TheUpperLimitIsExact)
{
    EXPECT_EQ(Settings().fp_up.text(), "99999.99");
    EXPECT_EQ(Settings(Config{.fp_bb = 0.1}).fp_up.text(), "999.99");
    // Neither 0.1 nor 64.1 has an exact binary form, and comparing the text would show any trace
    // of that. The result is 64.1 percent of 1000.
    EXPECT_EQ(Settings(Config{.fp_bb = 0.1, .fp_up_per = 64.1}).fp_up.text(), "641.0");
}

TEST(Settings, ANameListHoldsEachNameOnceAndNoAsciiComma)
{
    // The blank entry and the repeated 张三 are dropped after trimming, and the current name goes
    // last with its comma widened.
    const NameList list = NameList::of({"张三", "", " 张三", "李四"}, " 王五,赵六 ");
    EXPECT_EQ(list.names.join(','), "张三,李四,王五，赵六");
    EXPECT_EQ(list.current(), "王五，赵六");
    // An empty current name is kept, unlike an empty one in the list.
    EXPECT_EQ(NameList::of({"张三"}, "").names.join(','), "张三,");
    EXPECT_EQ(Settings().kpr, " ");
}

} // namespace
} // namespace teskar::test
