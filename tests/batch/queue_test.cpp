/*
 * Checks the queue folder 单张发票导入: fill_queue empties it and moves the requests in from 导入文件, and
 * get_next_file_path hands them out one at a time by name. Only names ending in lower-case .xml
 * count as requests.
 */
#include "base/files.h"
#include "batch/queue.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;

TEST(Queue, FillingReplacesItWithTheRequestsOfTheImportFolder)
{
    const ScratchFolder folder;
    // Each file holds its own first path, so its content shows later where it came from.
    for (const char* path : {"单张发票导入/old.xml", "单张发票导入/.note", "导入文件/a.xml", "导入文件/b.XML",
                             "导入文件/c.txt", "导入文件/sub/d.xml"})
        folder.put(path, path);
    fill_queue(folder);
    EXPECT_THAT(entry_names(file_pool(folder)), ElementsAre("a.xml"));
    EXPECT_EQ(read_bytes(folder.path("单张发票导入/a.xml")), "导入文件/a.xml");
    EXPECT_THAT(folder.names("导入文件"), ElementsAre("b.XML", "c.txt", "sub"));
}

TEST(Queue, NothingMovesIfItCannotBeEmptied)
{
    const ScratchFolder folder;
    folder.put("单张发票导入/sub/x", "");
    folder.put("导入文件/a.xml", "");
    EXPECT_EQ(error_of<Refusal>([&] { fill_queue(folder); }),
              "移动失败。\n请先手动删除“单张发票导入”中的所有文件，再点击“移动文件”。");
    EXPECT_THAT(folder.names("导入文件"), ElementsAre("a.xml"));
}

TEST(Queue, IsTakenInTheNameOrderOfWindows)
{
    const ScratchFolder folder;
    for (const char* name : {"_.xml", "B.xml", "2.xml", "a.xml", "0.XML", "10.xml"})
        folder.put(QString("单张发票导入/") + name, "");
    QStringList order;
    // Each file is removed, or the same one would come up again and the loop would never end. “_”
    // comes last because names compare in capitals: B is 0x42, “_” is 0x5F.
    while (const auto path = get_next_file_path(folder)) {
        order << QFileInfo(*path).fileName();
        remove_file(*path);
    }
    EXPECT_THAT(order, ElementsAre("10.xml", "2.xml", "a.xml", "B.xml", "_.xml"));
}

} // namespace
} // namespace teskar::test
