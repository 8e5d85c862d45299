#pragma once

#include <QProcess>
#include <QStringList>

namespace teskar::test {

/// The absolute path of a file of the project, given from its root.
QString source_path(const QString& relative);

/// Runs a program to its end and returns its standard output. Throws Error, with its error output, unless it succeeds.
QString run_program(const QString& program, const QStringList& arguments, const QByteArray& input = {});

/// The same for Python code, in the Python that has the outside readers.
QString run_python(const QString& code, const QStringList& arguments = {}, const QByteArray& input = {});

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
