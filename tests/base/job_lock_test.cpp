#include "base/job_lock.h"
#include "base/text.h"
#include "support/outside_programs.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

/// While not 0, every flock of this test program fails for this reason.
std::atomic<int> flock_failure = 0;

} // namespace

// Stands in for the system's flock throughout this test program, so that a test can make it fail.
extern "C" int flock(int file, int operation)
{
    if (const int failure = flock_failure.load()) {
        errno = failure;
        return -1;
    }
    return int(syscall(SYS_flock, file, operation));
}

// The other copies of the program are this same test in processes of their own, told their part by the environment.
namespace teskar::test {
namespace {

constexpr auto part_variable = "TESKAR_LOCK_PART";
constexpr auto folder_variable = "TESKAR_LOCK_FOLDER";
constexpr auto taken_mark = "lock taken";

bool is_a_copy()
{
    return qEnvironmentVariableIsSet(part_variable);
}

ProgramFolder shared_folder()
{
    return ProgramFolder(qEnvironmentVariable(folder_variable));
}

/// Starts this test in another process, to play `part` on the lock of `folder`.
std::unique_ptr<QProcess> start_copy(const ProgramFolder& folder, const QString& part)
{
    return start_test_copy({{part_variable, part}, {folder_variable, folder.root()}});
}

/// The output of a copy that has ended by itself, and did so without a failure.
QString output_of_finished(QProcess& copy)
{
    const bool finished = copy.waitForFinished(60'000);
    const QString output = QString::fromUtf8(copy.readAll());
    EXPECT_TRUE(finished && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0) << output;
    return output;
}

/// What a copy has said up to the line that tells that it holds the lock, and that line; less if it never tells.
QString until_taken(QProcess& copy)
{
    QString output;
    const QRegularExpression taken = regex(fill("{}.*\n", taken_mark));
    while (!taken.match(output).hasMatch() && copy.waitForReadyRead(60'000))
        output += QString::fromUtf8(copy.readAll());
    return output;
}

/// How long each copy goes at the lock.
constexpr qint64 contest_ms = 3000;

/// Takes the lock as often as it can and holds it for a moment each time. A marker file that only a holder makes, and
/// makes only where none is, shows a second holder.
void take_in_turns(const ProgramFolder& folder)
{
    const QString marker = folder.path("holder.marker");
    int takes = 0;
    int overlaps = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < contest_ms) {
        const auto lock = JobLock::take(folder, JobLock::Work::batch);
        if (!lock)
            continue;
        ++takes;
        QFile mine(marker);
        if (!mine.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            ++overlaps;
            continue;
        }
        QThread::msleep(2);
        mine.close();
        mine.remove();
    }
    std::cout << fill("takes {} overlaps {}", takes, overlaps) << std::endl;
}

void look_in_turns(const ProgramFolder& folder)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < contest_ms)
        JobLock::held(folder, JobLock::Work::batch);
}

TEST(JobLock, NoTwoCopiesHoldItAtOnce)
{
    if (is_a_copy())
        return qEnvironmentVariable(part_variable) == "holder" ? take_in_turns(shared_folder())
                                                               : look_in_turns(shared_folder());

    const ScratchFolder folder;
    std::vector<std::unique_ptr<QProcess>> holders;
    std::vector<std::unique_ptr<QProcess>> lookers;
    for (int copy = 0; copy < 6; ++copy)
        holders.push_back(start_copy(folder, "holder"));
    for (int copy = 0; copy < 4; ++copy)
        lookers.push_back(start_copy(folder, "looker"));

    int takes = 0;
    int overlaps = 0;
    const QRegularExpression tally = regex("takes (\\d+) overlaps (\\d+)");
    for (const auto& holder : holders) {
        const QString output = output_of_finished(*holder);
        const QRegularExpressionMatch counts = tally.match(output);
        ASSERT_TRUE(counts.hasMatch()) << output;
        EXPECT_GT(counts.captured(1).toInt(), 0) << "a holder never had its turn";
        takes += counts.captured(1).toInt();
        overlaps += counts.captured(2).toInt();
    }
    for (const auto& looker : lookers)
        output_of_finished(*looker);
    EXPECT_EQ(overlaps, 0) << "of " << takes << " takes";
}

TEST(JobLock, StaysWithALiveHolderHoweverLongAndNeverWithADeadOneOrItsChild)
{
    if (is_a_copy()) {
        if (qEnvironmentVariable(part_variable) == "child")
            return QThread::sleep(30);
        const auto lock = JobLock::take(shared_folder(), JobLock::Work::batch);
        ASSERT_TRUE(lock);
        // A program started while the lock is held, which outlives its parent.
        const auto child = start_copy(shared_folder(), "child");
        ASSERT_TRUE(child->waitForStarted(60'000));
        std::cout << taken_mark << " by the parent of " << child->processId() << std::endl;
        QThread::sleep(30);
        return;
    }

    const ScratchFolder folder;
    {
        const auto held = JobLock::take(folder, JobLock::Work::batch);
        ASSERT_TRUE(held);
        QThread::msleep(50);
        EXPECT_TRUE(JobLock::held(folder, JobLock::Work::batch));
        EXPECT_FALSE(JobLock::take(folder, JobLock::Work::batch));
    }
    EXPECT_FALSE(JobLock::held(folder, JobLock::Work::batch));

    const auto parent = start_copy(folder, "parent");
    const QString output = until_taken(*parent);
    const QRegularExpressionMatch child = regex("by the parent of ([1-9]\\d*)\n").match(output);
    ASSERT_TRUE(child.hasMatch()) << output.toStdString();
    QThread::msleep(50);
    EXPECT_TRUE(JobLock::held(folder, JobLock::Work::batch));
    EXPECT_FALSE(JobLock::take(folder, JobLock::Work::batch));
    parent->kill();
    ASSERT_TRUE(parent->waitForFinished(60'000));
    EXPECT_TRUE(JobLock::take(folder, JobLock::Work::batch))
        << "a killed holder keeps nothing, nor does the program that it started";
    kill(child.captured(1).toInt(), SIGKILL);

    // Left by holders that were killed: one that could not write its name into the file yet, one that could, and one
    // whose number has since gone to a live process on this machine.
    const QByteArray left_behind[] = {
        "",
        "2147483646\nteskar\n\n",
        fill("{}\nteskar\n{}\n", QCoreApplication::applicationPid(), QSysInfo::machineHostName()).toUtf8(),
    };
    for (const QByteArray& content : left_behind) {
        folder.put("batch_running.lock", content);
        EXPECT_FALSE(JobLock::held(folder, JobLock::Work::batch)) << content.toStdString();
        EXPECT_TRUE(JobLock::take(folder, JobLock::Work::batch)) << content.toStdString();
    }
}

TEST(JobLock, AReadOnlyLockFileOfAnotherUserIsLockedAsAnyOther)
{
    if (is_a_copy()) {
        // Where this test runs as root, the copy becomes nobody.
        if (geteuid() == 0) {
            ASSERT_EQ(setuid(65534), 0);
        }
        const auto lock = JobLock::take(shared_folder(), JobLock::Work::batch);
        ASSERT_TRUE(lock);
        std::cout << taken_mark << std::endl;
        // Until it is killed, but not for ever.
        QThread::sleep(30);
        return;
    }

    const ScratchFolder folder;
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(folder.root(),
                          readable | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    QFile::setPermissions(folder.put("batch_running.lock", ""), readable);
    const auto other = start_copy(folder, "keeper");
    const QString output = until_taken(*other);
    ASSERT_THAT(output, Holds(taken_mark));
    EXPECT_TRUE(JobLock::held(folder, JobLock::Work::batch));
    EXPECT_FALSE(JobLock::take(folder, JobLock::Work::batch));
    other->kill();
    ASSERT_TRUE(other->waitForFinished(60'000));
    EXPECT_TRUE(JobLock::take(folder, JobLock::Work::batch));
}

TEST(JobLock, ALockFileThatAnotherUserKeepsToHimselfIsNamedWithTheReason)
{
    if (is_a_copy()) {
        // Where this test runs as root, who may open any file, the copy becomes nobody.
        if (geteuid() == 0) {
            ASSERT_EQ(setuid(65534), 0);
        }
        std::cout << error_of([] { JobLock::held(shared_folder(), JobLock::Work::batch); }) << '\n'
                  << error_of([] { JobLock::take(shared_folder(), JobLock::Work::batch); }) << std::endl;
        return;
    }

    const ScratchFolder folder;
    const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(folder.root(),
                          readable | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    // The mode that lock files once had; one of this user's own must lack even that, or the copy could open it.
    const QString lock = folder.put("batch_running.lock", "");
    QFile::setPermissions(lock, geteuid() == 0 ? QFile::ReadOwner | QFile::WriteOwner : QFile::Permissions());
    const QString output = output_of_finished(*start_copy(folder, "stranger"));
    const QString why = fill("无法打开文件“{}”：{}", QDir::toNativeSeparators(lock), std::strerror(EACCES));
    EXPECT_EQ(output.count(why), 2) << output.toStdString();
}

TEST(JobLock, ALockFileThatFailsIsNamedWithTheReasonByTakingAndAskingAlike)
{
    const ScratchFolder folder;
    folder.put("batch_running.lock/in the way", "");
    const ProgramFolder missing(folder.path("missing"));
    const struct {
        const ProgramFolder& place;
        const char* action;
        int reason;
    } cases[] = {{folder, "无法打开文件", EISDIR}, {missing, "无法创建文件", ENOENT}};
    for (const auto& [place, action, reason] : cases) {
        const QString path = QDir::toNativeSeparators(place.path("batch_running.lock"));
        const auto why = testing::AllOf(Holds(fill("{}“{}”：", action, path)), Holds(std::strerror(reason)));
        EXPECT_THAT(error_of([&] { JobLock::take(place, JobLock::Work::batch); }), why);
        EXPECT_THAT(error_of([&] { JobLock::held(place, JobLock::Work::batch); }), why);
    }
}

TEST(JobLock, OnlyAHolderMakesItBusyAndAnyOtherFailureOfTheLockIsNamedWithItsReason)
{
    const ScratchFolder folder;
    const auto busy = JobLock::take(folder, JobLock::Work::batch);
    ASSERT_TRUE(busy);
    const struct {
        int failure;
        bool named;
    } cases[] = {{EWOULDBLOCK, false}, {ENOLCK, true}, {EINVAL, true}};
    const QString path = QDir::toNativeSeparators(folder.path("invoice_jobs_running.lock"));
    for (const auto& [failure, named] : cases) {
        flock_failure = failure;
        const auto held = [&] { return JobLock::held(folder, JobLock::Work::invoice_jobs); };
        if (named) {
            const auto why = testing::AllOf(Holds(fill("无法锁定文件“{}”：", path)), Holds(std::strerror(failure)));
            EXPECT_THAT(error_of([&] { JobLock::take(folder, JobLock::Work::invoice_jobs); }), why) << failure;
            EXPECT_THAT(error_of(held), why) << failure;
        } else {
            EXPECT_FALSE(JobLock::take(folder, JobLock::Work::invoice_jobs));
            EXPECT_TRUE(held());
        }
    }
    flock_failure = 0;
    // Each kind of work has a lock of its own.
    EXPECT_FALSE(JobLock::held(folder, JobLock::Work::invoice_jobs));
    EXPECT_TRUE(JobLock::take(folder, JobLock::Work::invoice_jobs));
}

} // namespace
} // namespace teskar::test
