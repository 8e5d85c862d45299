#pragma once

#include <QString>

namespace teskar {

inline constexpr int code_length = 19;

/// Refined-oil codes begin with this. A company that may not issue them uses `general_oil_code` for all of them.
inline constexpr auto oil_code_prefix = "10701";
inline constexpr auto general_oil_code = "1070101990000000000";

/// Minerals are known by the beginning of their code, rare earths by a word in its short name.
inline constexpr auto mineral_code_prefix = "102";
inline constexpr auto rare_earth_word = "稀土";

/// The code cut, or filled with zeros on the right, to 19 characters. An empty code stays empty.
inline QString full_code(const QString& code)
{
    return code.isEmpty() || code.size() == code_length ? code : code.leftJustified(code_length, '0', true);
}

} // namespace teskar
