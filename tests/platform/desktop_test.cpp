#include "base/files.h"
#include "platform/desktop.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

TEST(Desktop, WritesALauncherOnceAndQuotesItsTarget)
{
    const ScratchFolder folder;
    const QString desktop = folder.path("桌面");
    create_shortcut(desktop, "/opt/teskar", folder);
    EXPECT_FALSE(QFile::exists(desktop));

    make_folder(desktop);
    create_shortcut(desktop, "/opt/开票 $1 100%/teskar", folder);
    create_shortcut(desktop, "/elsewhere/teskar", folder);
    const QString entry = read_bytes(desktop + "/Teskar.desktop");
    EXPECT_THAT(entry, Holds(R"(Exec="/opt/开票 \\$1 100%%/teskar")"));
    EXPECT_THAT(entry, testing::Not(Holds("Icon=")));
}

} // namespace
} // namespace teskar::test
