#include "window/money_text.h"

#include <array>
#include <charconv>
#include <limits>

namespace teskar {

std::optional<QString> two_decimals(const QVariant& number)
{
    if (number.type() == QVariant::LongLong || number.type() == QVariant::Int)
        return number.toString() + ".00";
    if (number.type() != QVariant::Double)
        return std::nullopt;

    // QString::number would round a tie upwards.
    std::array<char, std::numeric_limits<double>::max_exponent10 + sizeof "-0.00"> text;
    const auto end =
        std::to_chars(text.data(), text.data() + text.size(), number.toDouble(), std::chars_format::fixed, 2).ptr;
    return QString::fromLatin1(text.data(), static_cast<int>(end - text.data()));
}

} // namespace teskar
