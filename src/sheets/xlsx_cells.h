#pragma once

#include "sheets/sheet.h"

#include <string>
#include <string_view>

// How .xlsx spells places, texts and cells. Rows and columns count from 0.

namespace teskar {

/// The row that an attribute like "12" names, or the one after `previous` if it is empty. Throws Error if it is bad.
int row_of(std::string_view number, int previous);

struct CellPlace {
    int row = -1;
    int column = -1;
};

/// The place that an attribute like "B12" names, or the one right of `previous` if it is empty. Throws Error if bad.
CellPlace place_of(std::string_view reference, CellPlace previous);

std::string reference_to(CellPlace place);

/// A text with its `_xHHHH_` escapes resolved.
QString unescaped_text(std::string_view utf8);

/// A text made fit for an element or an attribute.
std::string escaped_text(const QString& text);

/// Appends the element of one cell; nothing for an empty cell without a style.
/// `prefix` is the sheet's namespace prefix with its colon, if it uses one.
void append_cell(std::string& xml, CellPlace place, const Value& value, int style = 0, std::string_view prefix = {});

} // namespace teskar
