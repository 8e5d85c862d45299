#pragma once

#include "sheets/workbook_writer.h"

namespace teskar {

struct StyledCaption {
    QString text;
    CaptionStyle style = CaptionStyle::header;
};

/// Replaces the whole first row of one sheet of an Excel 97-2003 file: the captions from column A on, and to their
/// right empty cells in the default format. Other rows and sheets keep their values and formats.
/// Throws Error (no such file or sheet, another format, over 256 captions, a failed write) and leaves the file whole.
void replace_xls_captions(const QString& path, const QString& sheet_name, const std::vector<StyledCaption>& captions);

} // namespace teskar
