#pragma once

#include <QMap>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <optional>

namespace teskar::test {

/// The absolute path of a file of the project, given from its root.
QString source_path(const QString& relative);

/// Runs a program to its end and returns its standard output. Throws Error, with its error output, unless it succeeds.
QString run_program(const QString& program, const QStringList& arguments, const QByteArray& input = {});

/// The same for Python code, in the Python that has the outside readers.
QString run_python(const QString& code, const QStringList& arguments = {}, const QByteArray& input = {});

/// The test that is running, run again in a process of its own, whose environment adds these variables: by them the
/// test tells that it is the copy. Its two outputs come as one.
std::unique_ptr<QProcess> start_test_copy(const QMap<QString, QString>& variables);

/// Reads what the copy writes until it has written `mark`. False if it ends first.
bool read_until(QProcess& copy, const QByteArray& mark, QByteArray& output);

/// A copy of the running test, as `start_test_copy` starts it, that is killed when this object goes.
class CopyOfThisTest {
public:
    explicit CopyOfThisTest(const QMap<QString, QString>& variables);
    ~CopyOfThisTest();

    /// Whether its output comes to hold the mark before it ends.
    bool reaches(const char* mark);
    /// Lets it work from the mark `begun` in its output to the mark `ended`, and kills it that many microseconds after
    /// `begun` if asked to. Returns how long the work took, in microseconds, or nothing if it did not reach `ended`.
    /// Throws Error, with the output, if it never reaches `begun`.
    std::optional<qint64> time_work(const char* begun, const char* ended, std::optional<qint64> kill_after_us);
    /// Waits for its end. Whether it succeeded.
    bool finish();
    /// All that it has written so far.
    const QByteArray& output() const { return output_; }

private:
    std::unique_ptr<QProcess> process_;
    QByteArray output_;
};

/// Starts a copy of this test and times its work, as CopyOfThisTest::time_work does, then waits for its end.
std::optional<qint64> time_work_of_a_copy(const QMap<QString, QString>& variables, const char* begun, const char* ended,
                                          std::optional<qint64> kill_after_us);

/// A Python script of the project that serves on loopback for as long as this object lives.
/// The script prints its port as its first line. It can import the modules of this folder.
class PythonServer {
public:
    explicit PythonServer(const QString& script, const QStringList& arguments = {});
    ~PythonServer();

    int port() const { return port_; }
    QString url(const QString& scheme = "http") const;

private:
    QProcess process_;
    int port_ = 0;
};

} // namespace teskar::test
