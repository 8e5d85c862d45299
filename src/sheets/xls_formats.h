#pragma once

#include "sheets/biff.h"
#include "sheets/workbook_writer.h"

// The fonts and cell formats (XF records) that we put into .xls files.

namespace teskar::biff {

void write_plain_font(Writer& out);
void write_caption_font(Writer& out);

/// Font indexes skip the number 4.
constexpr int font_index(int position)
{
    return position < 4 ? position : position + 1;
}

/// One of the formats that a workbook must begin with.
void write_style_format(Writer& out);

/// The format for cells whose content stays text.
void write_text_format(Writer& out);

/// One format for each CaptionStyle, in its order.
void write_caption_formats(Writer& out, int caption_font);

} // namespace teskar::biff
