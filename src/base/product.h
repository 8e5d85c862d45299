#pragma once

namespace teskar {

inline constexpr auto my_soft_name = "Teskar";
inline constexpr auto my_soft_version = "V23.11";
/// The version of the import file of paper invoices.
inline constexpr auto xml_ver = "2.0";

} // namespace teskar
