/*
 * Checks how store_customers and add_customer merge new customers into the khbm table by name, and
 * that a refused row undoes the whole call. Expected rows include the ids, which show that a
 * replaced customer gets a new row.
 */
#include "customers/customer_library.h"
#include "printed_customer.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

TEST(CustomerLibrary, ReplacesByNameAndKeepsAnAddressThatTheSourceCannotGive)
{
    const ScratchFolder folder;
    Database db = folder.open();
    store_customers(db, {{"甲", "1", "", "", "a@x.cn"}, {"乙", "2", "", "", "b@x.cn"}});
    store_customers(db, {{"甲", "3"}, {"乙", "4", "", "", ""}, {"丙"}, {"甲", "5", "路", "行"}});
    EXPECT_EQ(folder.rows("SELECT * FROM khbm"), QStringList({"4|乙|4|||0|", "5|丙||||0|", "6|甲|5|路|行|0|a@x.cn"}));
}

TEST(CustomerLibrary, AnAddedCustomerKeepsWhatItsOwnFieldsLeaveOpen)
{
    const ScratchFolder folder;
    Database db = folder.open();
    store_customers(db, {{"甲", "1", "甲路", "甲行", "a@x.cn"}, {"乙", "2", "乙路", "乙行"}});
    EXPECT_EQ(add_customer(db, {"甲", "91X"}), (Customer{"甲", "91X", "甲路", "甲行", "a@x.cn"}));
    EXPECT_EQ(add_customer(db, {"乙", "", "新路"}), (Customer{"乙", "2", "新路", "乙行", ""}));
    EXPECT_EQ(add_customer(db, {"丙", "", "", "丙行"}), (Customer{"丙", "", "", "丙行", ""}));
    EXPECT_EQ(folder.rows("SELECT * FROM khbm"),
              QStringList({"3|甲|91X|甲路|甲行|0|a@x.cn", "4|乙|2|新路|乙行|0|", "5|丙|||丙行|0|"}));
}

TEST(CustomerLibrary, LosesNothingWhenARowIsRefused)
{
    const ScratchFolder folder;
    Database db = folder.open();
    store_customers(db, {{"甲", "1"}});
    // In SQLite, FAIL stops the statement but keeps what was already changed, so only a rollback
    // by the called function can bring back the old 甲.
    db.run("CREATE TRIGGER refuse AFTER INSERT ON khbm WHEN new.gfsh='bad' BEGIN SELECT RAISE(FAIL,'refused'); END");

    EXPECT_THAT(error_of([&] { store_customers(db, {{"甲", "2"}, {"乙", "bad"}}); }), Holds("refused"));
    EXPECT_EQ(error_of<Refusal>([&] {
                  add_customer(db, {"甲", "bad"});
              }),
              "添加失败。可能是购方名称重复，请先删除旧的数据。");
    EXPECT_EQ(folder.rows("SELECT id,gfmc,gfsh FROM khbm"), QStringList("1|甲|1"));
}

} // namespace
} // namespace teskar::test
