/*
 * Fills the main table directly by SQL and checks what the working list makes of it: the
 * tab-separated clipboard text, and the set of columns shown for a price type.
 */
#include "importing/working_list.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

TEST(WorkingList, CopiesTheValuesAsTheTableHoldsThem)
{
    const ScratchFolder folder;
    Database db = folder.open();
    EXPECT_EQ(clipboard_text(db), "");

    db.run("INSERT INTO main (spmc, sl, slv, dj, je) VALUES ('笔', '0.00001', '0.130', '8.850', '100.00')");
    // Blank figures are written as None but blank texts as nothing. The price 8.850 keeps its last
    // zero, while 0.130 becomes 0.13 and 0.00001 becomes 1e-05.
    EXPECT_EQ(clipboard_text(db).replace('\t', '|'),
              "1||||||None|||笔|||||||1e-05|None|0.13|None|8.850|100|None|None|None|0|0\n");
}

TEST(WorkingList, ShowsTheColumnsThatHoldData)
{
    const ScratchFolder folder;
    Database db = folder.open();
    const auto columns = [&](PriceType price_type, bool wanted) {
        QStringList names;
        for (const auto& [column, visible] : column_visibility(db, price_type))
            if (visible == wanted)
                names << db.column_names("main")[column];
        return names.join(' ');
    };
    EXPECT_EQ(columns(PriceType::tax_inclusive, true), "");

    // One filled row is enough to show a column, as email does. A rate of 0 counts as data, but a
    // zk of 0 does not. Under tax_exclusive hsdj and hszk are hidden although they hold values.
    db.run("INSERT INTO main (email, hsdj, slv, kce, zk, hszk) VALUES ('', 1, 0, 5, 0, 0), ('a@b.cn', 1, 0, 5, 0, 2)");
    EXPECT_EQ(columns(PriceType::tax_inclusive, true), "djh email hsdj slv hszk");
    EXPECT_EQ(columns(PriceType::tax_exclusive, false),
              "gfdzdh gfyhzh bz xh spmc syyhzcbz lslbz yhzcsm sl hsdj dj je se hsje zk hszk zklv");
}

} // namespace
} // namespace teskar::test
