#pragma once

#include "sheets/sheet.h"

#include <QByteArray>

namespace teskar {

enum class CaptionStyle {
    plain,
    header,     ///< bold, 11 pt, left-aligned, with thin borders
    highlighted ///< the same on a gold fill
};

struct ColumnFormat {
    int width = 0;     ///< in digits; 0 is the default width
    bool text = false; ///< what the user types stays text, so Excel does not round long codes
};

/// A sheet to be written. Texts become text cells whatever they look like, numbers become number cells, and an absent
/// value or an empty text leaves its cell empty. Rows may differ in length.
struct NewSheet {
    QString name;
    std::vector<SheetRow> rows;
    std::vector<ColumnFormat> columns;        ///< from column A on; .xls only
    std::vector<CaptionStyle> caption_styles; ///< of the first row, from column A on; .xls only
};

/// The content of a new workbook. Throws Error for what the format can't hold: a bad or repeated sheet name, a text of
/// more than 32,767 characters, a number that is not finite, and in .xls more than 65,536 rows or 256 columns.
QByteArray xls_bytes(const std::vector<NewSheet>& sheets);
QByteArray xlsx_bytes(const std::vector<NewSheet>& sheets);

/// Writes an .xlsx workbook if the name ends in ".xlsx", in any letter case, and an .xls workbook otherwise.
/// Throws Error on any failure, and then leaves an older file of that name whole.
void write_workbook(const QString& path, const std::vector<NewSheet>& sheets);

} // namespace teskar
