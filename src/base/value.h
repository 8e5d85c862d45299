#pragma once

#include "base/decimal.h"

#include <QString>

#include <optional>
#include <variant>

namespace teskar {

/// What a spreadsheet cell or a database column holds: nothing, a text, a double or an integer.
using Value = std::variant<std::monostate, QString, double, qint64>;

inline bool is_null(const Value& value)
{
    return std::holds_alternative<std::monostate>(value);
}

/// The shortest text that reads back as the same double: "5.0", "0.1", "1e-05", "1e+16".
QString double_text(double value);

/// The exact value of the double rounded to `places` places, 18 at most. Unlike QString::number, it rounds a tie to the
/// even digit.
QString fixed_text(double number, int places);

/// A text as it stands, an integer's digits, a double's `double_text`; empty for nothing.
QString value_text(const Value& value);

/// Reads a number, keeping its places; full-width digits count. Nothing and a blank text give 0.
/// Throws Error for any other text.
Decimal text2decimal(const Value& value);

/// Reads "12.5" or "-1e3", with white space at the ends and full-width digits allowed; only finite numbers.
std::optional<double> read_double(const QString& text);

/// Reads a sign and digits, with white space at the ends and full-width digits allowed.
std::optional<qint64> read_integer(const QString& text);

} // namespace teskar
