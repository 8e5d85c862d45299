#include "batch/batch_lock.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

#include <QThread>

namespace teskar::test {
namespace {

TEST(BatchLock, StaysWithALiveHolderHoweverLongAndNeverWithADeadOne)
{
    const ScratchFolder folder;
    {
        const auto held = BatchLock::take(folder);
        ASSERT_TRUE(held);
        QThread::msleep(50);
        EXPECT_TRUE(BatchLock::held(folder));
        EXPECT_FALSE(BatchLock::take(folder));
    }
    EXPECT_FALSE(BatchLock::held(folder));

    // Left by a holder that was killed: one that could not write its name into the file yet, and one that could.
    for (const QByteArray& content : {QByteArray(), QByteArray("2147483646\nteskar\n\n")}) {
        folder.put("batch_running.lock", content);
        // A file of this very moment may be one that a live holder is still writing.
        QThread::msleep(10);
        EXPECT_FALSE(BatchLock::held(folder)) << content.toStdString();
        EXPECT_TRUE(BatchLock::take(folder)) << content.toStdString();
    }
}

} // namespace
} // namespace teskar::test
