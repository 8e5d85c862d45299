#pragma once

#include "base/decimal.h"
#include "base/error.h"

#include <QByteArray>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Every test includes this header in place of GoogleTest's, so that failures print readable values.

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << testing::PrintToString(bytes.toStdString());
}

inline std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toStdString();
}

namespace teskar {

inline void PrintTo(const Decimal& number, std::ostream* out)
{
    *out << number.text().toStdString();
}

} // namespace teskar

namespace teskar::test {

/// Matches a QString that contains `part`.
MATCHER_P(Holds, part, "")
{
    return arg.contains(QString(part));
}

/// The text of the `Thrown` that `body` throws; "(nothing thrown)" if it returns.
template <class Thrown = Error, class Body>
QString error_of(Body&& body)
{
    try {
        body();
    } catch (const Thrown& error) {
        return error.text();
    }
    return "(nothing thrown)";
}

} // namespace teskar::test
