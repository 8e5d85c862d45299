#pragma once

#include "base/value.h"

namespace teskar {

enum class CellType { text, number, integer };

/// Converts a cell to the wanted type. An absent cell gives the empty text for every type, and so does a blank text
/// for `number`. A cell that cannot be converted gives nothing.
///
/// As text, a whole double loses its ".0". As a number, a text may hold commas and end in "%".
Value cell2type(const Value& value, CellType aim_type);

/// `cell2type` to text, as a QString.
QString cell_text(const Value& value);

/// The same, but a number of 17 or more digits, which a double cannot hold, comes with the shortest digits that read
/// back as it, as typed: 3010101020100000000 is held as 3010101020099999744.
QString cell_digits(const Value& value);

} // namespace teskar
