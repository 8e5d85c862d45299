#pragma once

#include <QMap>
#include <QProcess>

#include <memory>

namespace teskar::test {

/// The running test, started again in a process of its own, with these variables added to the environment of this one,
/// and by which the copy can tell what it is. Its output and errors are read together.
std::unique_ptr<QProcess> start_test_copy(const QMap<QString, QString>& variables);

/// Reads what the copy writes until it has written `mark`. False if it ends first.
bool read_until(QProcess& copy, const QByteArray& mark, QByteArray& output);

} // namespace teskar::test
