/*
 * Runs prepare_database on a scratch folder whose data.db has first been overwritten, then checks
 * what is left: junk must survive untouched, while an empty file gets the tables of a new
 * database.
 */
#include "app/startup.h"
#include "base/files.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

TEST(Startup, NamesADatabaseThatItCannotUseAndLeavesItAlone)
{
    const ScratchFolder folder;
    const QByteArray not_a_database(4096, 'x');
    folder.put("data.db", not_a_database);
    EXPECT_THAT(error_of([&] { prepare_database(folder); }), testing::AllOf(Holds("data.db"), Holds("not a database")));
    EXPECT_EQ(read_bytes(folder.database()), not_a_database);
}

TEST(Startup, TakesAnEmptyDatabaseFileForNone)
{
    const ScratchFolder folder;
    const QString tables = "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name";
    // Must be read before data.db is emptied, or there would be no full list to compare with.
    const QStringList new_tables = folder.rows(tables);
    folder.put("data.db", {});
    prepare_database(folder);
    EXPECT_EQ(folder.rows(tables), new_tables);
    EXPECT_EQ(folder.rows("SELECT name FROM custom_model ORDER BY id"), QStringList({"标题列", "固定值", "正则"}));
}

} // namespace
} // namespace teskar::test
