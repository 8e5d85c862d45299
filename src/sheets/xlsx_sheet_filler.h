#pragma once

#include "sheets/sheet.h"

#include <map>
#include <string>

namespace teskar {

struct FilledSheet {
    std::string xml;
    bool replaced_formula = false;
};

/// The XML of a worksheet with these rows set from column A on, and all else as it was. Throws Error if it is damaged.
FilledSheet fill_sheet_xml(const std::string& xml, const std::map<int, SheetRow>& rows);

/// The XML without those children of its root whose `attribute` ends in `ending`.
std::string without_elements(const std::string& xml, const char* attribute, const std::string& ending);

} // namespace teskar
