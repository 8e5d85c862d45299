#include "base/text.h"
#include "invoice/preview_document.h"
#include "line_notation.h"

namespace teskar::test {
namespace {

TEST(PreviewDocument, HidesQuantityAndPriceWhereEitherIsWrittenAsZero)
{
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"sl=2.5 dj=8.850", "2.5|8.850"}, {"sl=0 dj=50", "|"}, {"sl=0.00 dj=50", "|"}, {"sl=2 dj=0", "|"},
        {"sl=1 dj=0.00", "1|0.00"},       {"sl= dj=", "|"},
    };
    for (const auto& c : cases) {
        const MainRow line = as_stored(line_of(fill("je=1 se=0.13 {}", c.line)));
        const PreviewRow row = preview_document({&line, 1}, Settings()).rows.at(0);
        EXPECT_EQ(value_text(row.sl) + '|' + row.dj, c.shown) << c.line;
    }
}

} // namespace
} // namespace teskar::test
