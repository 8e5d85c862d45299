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

} // namespace
} // namespace teskar::test
