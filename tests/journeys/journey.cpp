/*
 * Gives each journey a scratch copy of the built program, and starts and ends runs of the main
 * window on it. A start first ends the run before it, then opens the database connection, then
 * builds the window. The folder outlives the runs, so a restart finds what the last one stored.
 */
#include "journeys/journey.h"

#include "app/startup.h"
#include "base/files.h"

#include <QDirIterator>
#include <QSqlDatabase>

namespace teskar::test {
namespace {

void copy_program_files(const ScratchFolder& folder)
{
    // What the program itself leaves there, should somebody have started it in the build tree.
    const QStringList left_out{"teskar", "teskar.exe", "data.db", "run_status.txt", "installation.ini"};
    const QDir built(TESKAR_PROGRAM_DIR);
    for (QDirIterator entry(built.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         entry.hasNext();) {
        const QString name = built.relativeFilePath(entry.next());
        if (entry.fileInfo().isDir())
            make_folder(folder.path(name));
        else if (!left_out.contains(entry.fileName()))
            folder.put(name, read_bytes(entry.filePath()));
    }
}

} // namespace

Journey::Journey()
{
    copy_program_files(folder);
    installation.cipher_key = "0123456789abcdef";
}

Journey::~Journey()
{
    end_run();
}

void Journey::start()
{
    end_run();
    if (const auto error = open_default_connection(folder))
        throw Error(*error);
    window_ = std::make_unique<FalmoQt>(folder, installation, clock);
    window_->show();
    QApplication::processEvents();
}

void Journey::quit()
{
    EXPECT_TRUE(window_->close());
    end_run();
}

void Journey::restart()
{
    quit();
    start();
}

void Journey::wait_for_job()
{
    // The test mail has a slot of its own, so both must be idle.
    wait_until([this] { return !window_->jobs().busy() && !window_->test_mail_slot().busy(); });
}

void Journey::end_run()
{
    // The order matters: the window goes first, then the objects left for deferred deletion, which
    // no event loop would otherwise delete here. Qt wants no query left on a connection when it is
    // removed, so that comes last.
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

} // namespace teskar::test
