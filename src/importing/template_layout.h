#pragma once

#include "sheets/workbook_writer.h"

// The workbooks that are shipped as the list templates. The first sheet holds the list; goods lines may be appended.
namespace teskar {

std::vector<NewSheet> blank_full_template();
std::vector<NewSheet> blank_simple_template();

/// The template with the lines of a table typed into it. The table's first line names the columns that it fills, in any
/// order; cells are separated by "|" and lose the blanks around them. Empty lines and lines that begin with "#" are
/// skipped. As in a spreadsheet, what looks like a number becomes one unless its column is formatted as text.
/// Throws Error for a caption that the template lacks, or a line with more cells than captions.
std::vector<NewSheet> filled_with(std::vector<NewSheet> blank, const QString& table);

} // namespace teskar
