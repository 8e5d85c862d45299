/*
 * Writes FONT and XF records field by field, in the order that BIFF8 lays down. write_font and
 * write_format hold the two layouts, and the public functions choose the values. An XF record
 * names its font by index, so that index must be known before the caption formats are written.
 */
#include "sheets/xls_formats.h"

namespace teskar::biff {
namespace {

struct Format {
    quint16 font = 0;
    quint16 number_format = 0;
    quint16 kind = 0x0001;   // a locked cell under the first style
    quint8 alignment = 0x20; // general, at the bottom
    quint32 borders = 0;
    quint32 more_borders_and_pattern = 0;
    quint16 fill_colours = 64 | 65 << 7; // the system's
};

void write_format(Writer& out, const Format& format)
{
    constexpr quint8 sets_every_attribute = 0xFC;
    // Bit 2 of the kind marks a style: 0xFFF5 has it, the default 0x0001 does not.
    const bool is_style = format.kind & 0x0004;
    out.record(Type::xf).u16(format.font).u16(format.number_format).u16(format.kind).u8(format.alignment);
    out.u16(0).u8(is_style ? 0 : sets_every_attribute); // no rotation or indent
    out.u32(format.borders).u32(format.more_borders_and_pattern).u16(format.fill_colours);
}

void write_font(Writer& out, int points, int weight)
{
    constexpr quint16 automatic_colour = 0x7FFF;
    constexpr quint8 default_character_set = 1;
    constexpr int bold_weight = 700;
    // Excel goes by the weight, but readers that follow the older formats go by the bold bit, so both must say it.
    const quint16 options = weight >= bold_weight ? 0x0001 : 0;
    const QString face = "Arial";
    // The height is stored in twentieths of a point, so 11 points become 220.
    out.record(Type::font).u16(points * 20).u16(options).u16(automatic_colour).u16(weight);
    out.u32(0).u8(default_character_set).u8(0).u8(face.size()).unicode_text(face);
}

} // namespace

void write_plain_font(Writer& out)
{
    write_font(out, 10, 400);
}

void write_caption_font(Writer& out)
{
    write_font(out, 11, 700);
}

void write_style_format(Writer& out)
{
    write_format(out, {.kind = 0xFFF5});
}

void write_text_format(Writer& out)
{
    write_format(out, {.number_format = 49}); // the built-in "@"
}

// A caption's format index is the first one's plus the number of its CaptionStyle, so the order of
// the three writes must follow that enum.
void write_caption_formats(Writer& out, int caption_font)
{
    constexpr quint8 left_and_middle = 0x11;
    constexpr quint32 four_thin_lines = 0x1111;
    constexpr quint32 line_colour = 64;
    constexpr quint32 solid_pattern = 1 << 26;
    constexpr quint16 gold = 51;

    write_format(out, {});
    // Each line colour takes 7 bits: left and right sit at bits 16 and 23 of the first field, top
    // and bottom at bits 0 and 7 of the second.
    Format caption{.font = static_cast<quint16>(caption_font),
                   .alignment = left_and_middle,
                   .borders = four_thin_lines | line_colour << 16 | line_colour << 23,
                   .more_borders_and_pattern = line_colour | line_colour << 7};
    write_format(out, caption);
    caption.more_borders_and_pattern |= solid_pattern;
    // A solid pattern shows the foreground colour, which is the low 7 bits, so only these change.
    caption.fill_colours = gold | 65 << 7;
    write_format(out, caption);
}

} // namespace teskar::biff
