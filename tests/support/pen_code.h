#pragma once

namespace teskar::test {

/// A code of the sample catalogue, at 13 %, with the short name 文具.
inline constexpr auto pen_code = "1060401020000000000";

} // namespace teskar::test
