#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// For display only: unlike the sums, this rounds a tie to the even digit.
namespace teskar {

/// The exact value of an integer or a double with two decimals; nothing for any other kind of value.
std::optional<QString> two_decimals(const QVariant& number);

} // namespace teskar
