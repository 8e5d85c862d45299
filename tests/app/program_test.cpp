#include "base/files.h"
#include "base/lock_file.h"
#include "base/text.h"
#include "storage/database.h"
#include "support/outside_programs.h"
#include "support/testing.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

namespace teskar::test {
namespace {

/// A copy of the built program folder, started as a user might: by its bare name, from their home folder, in a
/// locale that knows no Chinese. The variable TESKAR_PROGRAM_DIR names another build to try.
class Program : public testing::Test {
protected:
    Program()
    {
        make_folder(home.filePath("Desktop"));
        run_program("cp", {"-r", qEnvironmentVariable("TESKAR_PROGRAM_DIR", TESKAR_PROGRAM_DIR), folder});
    }
    ~Program() override { kill(); }

    void start()
    {
        process.setWorkingDirectory(home.path());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(
            "env", {"-i", "LC_ALL=C", "QT_QPA_PLATFORM=offscreen", "HOME=" + home.path(), "PATH=" + folder, "teskar"});
    }

    void kill()
    {
        process.kill();
        process.waitForFinished();
    }

    /// Start-up ends by storing the settings.
    bool has_started()
    {
        for (const QDeadlineTimer patience(60'000); !patience.hasExpired() && !process.waitForFinished(50);)
            if (QFile::exists(database) && Database(database).count("SELECT COUNT(*) FROM config") == 1)
                return true;
        return false;
    }

    /// A start holds the lock of a running copy once it has passed the question, if it asks one. While this looks at a
    /// lock, the program may take the next one.
    bool holds_its_lock()
    {
        for (const QDeadlineTimer patience(60'000); !patience.hasExpired() && !process.waitForFinished(50);)
            for (int copy = 1; copy <= 3; ++copy)
                if (!LockFile(folder + fill("/run_status.{}.lock", copy)).try_lock())
                    return true;
        return false;
    }

    const QTemporaryDir home;
    const QString folder = home.filePath("开票 程序");
    const QString database = folder + "/data.db";
    QProcess process;
};

TEST_F(Program, KeepsEverythingBesideItsExecutable)
{
    start();
    ASSERT_TRUE(has_started());
    EXPECT_EQ(
        Database(database).count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"),
        15);
    EXPECT_EQ(read_bytes(folder + "/run_status.txt"), "1");
    EXPECT_TRUE(QFile::exists(folder + "/组件/installation.ini"));
    EXPECT_FALSE(QFile::exists(home.filePath("data.db")));
    EXPECT_THAT(QString(read_bytes(home.filePath("Desktop/Teskar.desktop"))), Holds(folder + "/teskar"));
}

TEST_F(Program, StartsAfterAKillWithoutAskingWhetherACopyRuns)
{
    start();
    ASSERT_TRUE(has_started());
    ASSERT_TRUE(holds_its_lock());
    kill();
    ASSERT_EQ(read_bytes(folder + "/run_status.txt"), "1");
    start();
    EXPECT_TRUE(holds_its_lock()) << "the start waits for an answer";
}

TEST_F(Program, OffersNoLauncherOnceItHasAHistory)
{
    make_folder(folder + "/历史单张发票数据/.hidden");
    start();
    ASSERT_TRUE(has_started());
    EXPECT_TRUE(QDir(home.filePath("Desktop")).isEmpty());
}

} // namespace
} // namespace teskar::test
