/*
 * Checks the sums taken over whole documents: the limit on a document's amount, the match of
 * amount and tax with the total, and the list totals with discounts. Lines are rounded to cents
 * before they are added.
 */
#include "invoice/document_sums.h"
#include "line_notation.h"

namespace teskar::test {
namespace {

TEST(DocumentSums, TestTheLimitOnPrintedCentsOfEachDocument)
{
    // The first case lands exactly on the limit. Twice 49999.995 is also 99999.99, but each line
    // prints as 50000.00 and the document is over. A discount lowers the sum, and each djh is
    // measured alone.
    const struct {
        QStringList lines;
        bool within;
    } cases[] = {
        {{"je=33600.37", "je=36610.30", "je=29789.32"}, true},
        {{"je=100000.00"}, false},
        {{"je=100009.99 zk=10.00"}, true},
        {{"je=49999.995", "je=49999.995"}, false},
        {{"djh=1 je=60000", "djh=2 je=60000"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(documents_within_limit(lines_of(c.lines), 99999.99_d), c.within) << c.lines.join(';');
}

TEST(DocumentSums, AllowALineOneCentUnlessTheListHasADeduction)
{
    EXPECT_TRUE(amounts_add_up(lines_of({"je=100.00 se=13.00 hsje=113.01"})));
    EXPECT_FALSE(amounts_add_up(lines_of({"je=100.00 se=13.00 hsje=113.02"})));
    // One line with a deduction lifts the test for the whole list, including the line two cents
    // off.
    EXPECT_TRUE(amounts_add_up(lines_of({"je=100.00 se=13.00 hsje=113.02", "kce=5"})));
}

TEST(DocumentSums, RoundEachLineBeforeAddingUp)
{
    const auto lines = lines_of({"djh=1 je=100.005 se=9.00 slv=0.09 zk=2.50 hszk=2.72",
                                 "djh=1 je=1.005 zk=0.005 hszk=0.01", "djh=2 je=1 se=0.13"});
    const ListSums inclusive = sum_list(lines, PriceType::tax_inclusive);
    EXPECT_EQ(inclusive.fp_sl, 2);
    // Rounded singly, 100.01 + 1.01 + 1 = 102.02.
    EXPECT_EQ(inclusive.sum_all_je(), 102.02_d - 2.51_d);
    EXPECT_EQ(inclusive.sum_all_se(), 9.13_d - 0.22_d);
    EXPECT_EQ(sum_list(lines, PriceType::tax_exclusive).sum_zk_se, 0.23_d);
}

} // namespace
} // namespace teskar::test
