/*
 * Starts this program again as a child process, limited to the test now running, and gathers its
 * output until a mark appears.
 */
#include "support/test_copy.h"

#include "base/text.h"
#include "support/testing.h"

#include <QCoreApplication>

namespace teskar::test {

std::unique_ptr<QProcess> start_test_copy(const QMap<QString, QString>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto variable = variables.begin(); variable != variables.end(); ++variable)
        environment.insert(variable.key(), variable.value());
    // GoogleTest has no current test outside a running one, so call this from a test body.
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
    // The minute limits a single wait; searching the whole output finds a mark split between two
    // reads.
    while (!output.contains(mark) && copy.waitForReadyRead(60'000))
        output += copy.readAll();
    return output.contains(mark);
}

} // namespace teskar::test
