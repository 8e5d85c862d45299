/*
 * Runs other programs for the tests: to their end with their output returned, as a second process
 * of the running test that can be timed or killed midway, or as a Python server that lives as long
 * as its object. The copy and its parent share no memory. The parent follows it by marks in its
 * merged output, which is gathered in one growing buffer.
 */
#include "support/outside_programs.h"

#include "base/error.h"
#include "base/text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace teskar::test {
namespace {

// Four minutes, for each single wait and not for a whole run: in a loop that reads output, every
// arrival starts the time anew.
constexpr int patience_ms = 240'000;

/// UTF-8 whatever the locale, and no byte-code files left among the sources.
QStringList python_options()
{
    return {"-B", "-X", "utf8"};
}

} // namespace

QString source_path(const QString& relative)
{
    return TESKAR_SOURCE_DIR "/" + relative;
}

QString run_program(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    // Without the end of input, a program that reads its standard input to the end would wait for
    // more until the time runs out.
    process.closeWriteChannel();
    if (!process.waitForFinished(patience_ms) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw Error(fill("{} failed: {}", program, QString::fromUtf8(process.readAllStandardError())));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString run_python(const QString& code, const QStringList& arguments, const QByteArray& input)
{
    // Python takes everything after the code of -c as arguments of that code, so its own options
    // must stand before it.
    return run_program(TESKAR_PYTHON, python_options() << "-c" << code << arguments, input);
}

std::unique_ptr<QProcess> start_test_copy(const QMap<QString, QString>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto variable = variables.begin(); variable != variables.end(); ++variable)
        environment.insert(variable.key(), variable.value());
    // There is a current test only while one runs, so this must be called from within a test. Test
    // "Resumes" of suite "Batch" gives the filter "Batch.Resumes", and the copy runs that one
    // alone.
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    auto copy = std::make_unique<QProcess>();
    copy->setProcessEnvironment(environment);
    copy->setProcessChannelMode(QProcess::MergedChannels);
    copy->start(QCoreApplication::applicationFilePath(),
                {fill("--gtest_filter={}.{}", test.test_suite_name(), test.name())});
    return copy;
}

bool read_until(QProcess& copy, const QByteArray& mark, QByteArray& output)
{
    // The search covers all the output so far, so a mark split between two reads is found, and one
    // that came earlier counts at once without waiting.
    while (!output.contains(mark) && copy.waitForReadyRead(patience_ms))
        output += copy.readAll();
    return output.contains(mark);
}

CopyOfThisTest::CopyOfThisTest(const QMap<QString, QString>& variables) : process_(start_test_copy(variables)) {}

CopyOfThisTest::~CopyOfThisTest()
{
    process_->kill();
    process_->waitForFinished();
}

bool CopyOfThisTest::reaches(const char* mark)
{
    return read_until(*process_, mark, output_);
}

std::optional<qint64> CopyOfThisTest::time_work(const char* begun, const char* ended,
                                                std::optional<qint64> kill_after_us)
{
    if (!reaches(begun))
        throw Error(QString::fromUtf8(output_));
    // The clock starts when this process has seen the first mark, not when the copy wrote it.
    QElapsedTimer timer;
    timer.start();
    if (kill_after_us) {
        QThread::usleep(*kill_after_us);
        process_->kill();
    }
    // Even after a kill the end mark may be found, if the copy wrote it before it died; the time
    // is then returned as usual. 2,500,000 ns give 2500.
    return reaches(ended) ? std::optional(timer.nsecsElapsed() / 1000) : std::nullopt;
}

bool CopyOfThisTest::finish()
{
    const bool finished = process_->waitForFinished(patience_ms);
    // What came after the last mark is still unread; this completes the output for a caller that
    // reports it.
    output_ += process_->readAll();
    return finished && process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
}

std::optional<qint64> time_work_of_a_copy(const QMap<QString, QString>& variables, const char* begun, const char* ended,
                                          std::optional<qint64> kill_after_us)
{
    CopyOfThisTest copy(variables);
    const auto took = copy.time_work(begun, ended, kill_after_us);
    // Waits so that the copy can end by itself before the destructor kills it. Its success is not
    // passed on, as a killed copy never succeeds.
    copy.finish();
    return took;
}

PythonServer::PythonServer(const QString& script, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PYTHONPATH", source_path("tests/support"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -u the port line leaves Python at once; in a pipe it could otherwise stay buffered
    // while this constructor waits for it. Errors go to the test's own error output and so cannot
    // mix with that line.
    process_.start(TESKAR_PYTHON, python_options() << "-u" << source_path(script) << arguments);
    // The port may arrive in pieces, such as "54" and then "321", so only a full line ends the
    // wait.
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(patience_ms))
            throw Error(script + " did not start");
    port_ = process_.readLine().trimmed().toInt();
}

PythonServer::~PythonServer()
{
    process_.kill();
    process_.waitForFinished();
}

QString PythonServer::url(const QString& scheme) const
{
    return fill("{}://127.0.0.1:{}", scheme, port_);
}

} // namespace teskar::test
