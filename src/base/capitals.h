#pragma once

#include "base/decimal.h"

#include <optional>

namespace teskar {

struct CapitalsOptions {
    bool capital = true;           ///< 壹贰叁 rather than 一二三
    bool prefix = false;           ///< begin with 人民币
    std::optional<bool> classical; ///< 元 rather than 圆; follows `capital` unless given
};

/// The amount in words, as it stands on an invoice: 1234.56 is 壹仟贰佰叁拾肆元伍角陆分.
/// More than two places are rounded half to even. Throws Error above 16 integer digits.
QString cncurrency(const Decimal& value, const CapitalsOptions& options = {});
/// The same for a text; throws Error if it is blank or no number.
QString cncurrency(const QString& value, const CapitalsOptions& options = {});
/// The same for the exact value of a double, with a warning on the standard output: 2.675 is just below the tie.
QString cncurrency(double value, const CapitalsOptions& options = {});
/// The same for whole yuan, which would otherwise be taken for a double.
QString cncurrency(std::integral auto value, const CapitalsOptions& options = {})
{
    return cncurrency(Decimal(value), options);
}

} // namespace teskar
