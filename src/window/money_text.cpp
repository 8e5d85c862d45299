/*
 * Appends ".00" to an integer's own digits, so 7 gives "7.00" without passing through a double;
 * doubles go to fixed_text.
 */
#include "window/money_text.h"

#include "base/value.h"

namespace teskar {

std::optional<QString> two_decimals(const QVariant& number)
{
    if (number.type() == QVariant::LongLong || number.type() == QVariant::Int)
        return number.toString() + ".00";
    if (number.type() == QVariant::Double)
        return fixed_text(number.toDouble(), 2);
    return std::nullopt;
}

} // namespace teskar
