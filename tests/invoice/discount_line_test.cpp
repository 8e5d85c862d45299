#include "invoice/discount_line.h"
#include "line_notation.h"

namespace teskar::test {
namespace {

using enum PriceType;

TEST(DiscountLine, TheImportFilesAndTheSumsTakeTheTaxFromTheAmountGiven)
{
    const struct {
        const char* line;
        Decimal amount;
        PriceType djlx;
        Decimal tax;
    } cases[] = {
        // As the import files have it: 航信 carries the exact discount, the others the one in cents.
        {"zk=10.005 hszk=11.31", -10.005_d, tax_inclusive, -1.31_d},
        {"zk=10.005 hszk=11.31", -10.01_d, tax_inclusive, -1.30_d},
        {"zk=10.5", -10.5_d, tax_exclusive, -1.37_d},
        {"zk=-10", 10, tax_exclusive, 1.30_d},
        {"zk=0.01", -0.01_d, tax_exclusive, 0},
        // As the sums have it: with tax from the discount in cents, without from the exact one.
        {"slv=0.09 zk=2.50 hszk=2.72", -2.50_d, tax_inclusive, -0.22_d},
        {"zk=0.005 hszk=0.01", -0.01_d, tax_inclusive, 0},
        {"slv=0.09 zk=2.50 hszk=2.72", -2.50_d, tax_exclusive, -0.23_d},
        {"zk=0.005 hszk=0.01", -0.005_d, tax_exclusive, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file_discount_tax(line_of(c.line), c.amount, c.djlx), c.tax) << c.line << ' ' << c.amount.text();
}

TEST(DiscountLine, ThePreviewKeepsADiscountWithTaxWhole)
{
    const MainRow line = line_of("zk=10.005 hszk=11.31");
    const auto inclusive = preview_discount_line(line, 0.13_d, tax_inclusive);
    ASSERT_TRUE(inclusive);
    EXPECT_EQ(inclusive->amount, -10.00884955752212389380530973_d);
    EXPECT_EQ(inclusive->amount + inclusive->tax, -11.31_d);

    const auto exclusive = preview_discount_line(line, 0.13_d, tax_exclusive);
    ASSERT_TRUE(exclusive);
    EXPECT_EQ(exclusive->amount, -10.005_d);
    EXPECT_EQ(exclusive->tax, file_discount_tax(line, -10.005_d, tax_exclusive));

    for (const char* none : {"zk=0 hszk=0", "zk=-1 hszk=-1.13", "zk= hszk="})
        for (const PriceType djlx : {tax_inclusive, tax_exclusive})
            EXPECT_FALSE(preview_discount_line(line_of(none), 0.13_d, djlx)) << none;
}

} // namespace
} // namespace teskar::test
