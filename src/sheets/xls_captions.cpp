/*
 * Replaces the first row of one sheet inside an existing .xls file. CaptionEditor goes through the
 * workbook stream from front to back and writes a changed copy: first the workbook's own records,
 * which gain a font and formats and tell where each sheet begins, then the sheets, of which the
 * named one gets the captions. The insertions move the sheets, so their offsets are entered anew
 * as each is reached. The result goes into a new container with the old one's other streams.
 */
#include "sheets/xls_captions.h"

#include "base/files.h"
#include "base/text.h"
#include "sheets/compound_file_writer.h"
#include "sheets/sheet_source.h"
#include "sheets/write_checks.h"
#include "sheets/xls_formats.h"

#include <algorithm>
#include <map>

namespace teskar {
namespace {

using biff::Type;

constexpr int max_caption_length = 255; // of a text kept in its cell's own record

bool is_cell(Type type)
{
    return biff::holds_one_value(type) || type == Type::blank || type == Type::mul_rk || type == Type::mul_blank;
}

/// Optional look-up tables of stream offsets, which the edit would make wrong.
bool holds_offsets(Type type)
{
    return type == Type::index || type == Type::db_cell || type == Type::ext_sst;
}

/// Copies a workbook stream record by record, so that whatever we don't understand survives.
class CaptionEditor {
public:
    CaptionEditor(const QByteArray& stream, const std::vector<StyledCaption>& captions)
        : in_(stream), captions_(captions)
    {
    }

    QByteArray edit(const QString& sheet_name)
    {
        if (in_.next() != Type::bof || in_.u16() != biff::version8)
            throw Error("只能修改Excel 97-2003格式的xls文件。");
        copy(Type::bof);
        const size_t target = copy_workbook_records(sheet_name);
        while (in_.next_is(Type::bof)) {
            in_.next();
            // The new offset must be taken before the sheet's BOF is copied, while out_.size() is
            // still the place where the sheet will start.
            if (auto field = offset_fields_.extract(in_.offset()))
                out_.overwrite_u32(field.mapped(), out_.size());
            copy_sheet(in_.offset() == target);
        }
        // A leftover field means that a listed sheet was never reached. The captions also stay
        // unwritten if the target has no dimensions record at its own level.
        if (!offset_fields_.empty() || !captions_written_)
            throw damaged_workbook("找不到表页的开头");
        return out_.stream();
    }

private:
    void copy(Type type)
    {
        if (!holds_offsets(type))
            out_.record(type).bytes(in_.body());
    }

    /// Adds the caption font and formats after the file's own. Returns the offset of the named sheet.
    size_t copy_workbook_records(const QString& sheet_name)
    {
        size_t target = 0;
        int fonts = 0;
        for (Type type = Type::bof; type != Type::eof;) {
            type = in_.next();
            if (type == Type::file_pass)
                throw encrypted_workbook();
            if (type == Type::bound_sheet) {
                const size_t offset = in_.u32();
                // The offset is the record's first field, and copy() below appends the record at
                // out_.size(), so the field will lie just behind the header there.
                offset_fields_[offset] = out_.size() + biff::header_size;
                in_.u16(); // visibility and kind
                if (in_.unicode_text(in_.u8()) == sheet_name)
                    target = offset;
            }
            copy(type);
            fonts += type == Type::font;
            first_caption_format_ += type == Type::xf;
            // New entries go behind the file's last font and last XF, so that existing indexes
            // stay valid. After 6 fonts the caption font has position 6 and thus index 7; after 21
            // XF records the caption formats are 21, 22 and 23.
            if (type == Type::font && !in_.next_is(Type::font))
                biff::write_caption_font(out_);
            if (type == Type::xf && !in_.next_is(Type::xf))
                biff::write_caption_formats(out_, biff::font_index(fonts));
        }
        // Offset 0 is the workbook's own BOF and never a sheet's, so it can stand for "not found".
        if (target == 0)
            throw missing_sheet(sheet_name);
        return target;
    }

    void copy_sheet(bool is_target)
    {
        copy(Type::bof);
        for (int depth = 1; depth > 0;) {
            const Type type = in_.next();
            // Deeper levels are embedded runs such as charts. Their records may look like cells of
            // row 0 but must be copied unchanged.
            const bool editing = is_target && depth == 1;
            if (editing && type == Type::dimensions)
                write_dimensions_and_captions();
            else if (editing && is_cell(type) && in_.u16() == 0)
                drop_cell();
            else
                copy(type);
            depth += (type == Type::bof) - (type == Type::eof);
        }
    }

    void drop_cell()
    {
        // These records hold a formula that other cells refer to, so dropping it with this cell
        // would break them.
        if (in_.next_is(Type::shared_formula) || in_.next_is(Type::array) || in_.next_is(Type::table))
            throw Error("标题行的公式与其他单元格共用，无法替换。");
        while (in_.next_is(Type::string) || in_.next_is(Type::continuation))
            in_.next();
    }

    /// One past the last column of the cells ahead, those that only carry a format included.
    int width_of_cells() const
    {
        int width = 0;
        biff::Reader ahead = in_;
        for (Type type; (type = ahead.next()) != Type::eof && type != Type::bof;) {
            if (!is_cell(type))
                continue;
            ahead.u16(); // row
            // A record of several cells ends with its last column in two bytes, so everything
            // before them is skipped: cells in columns 2 to 5 give 5, and a width of 6.
            if (type == Type::mul_rk || type == Type::mul_blank)
                ahead.bytes(ahead.remaining() - 2);
            width = std::max(width, ahead.u16() + 1);
        }
        return std::min(width, xls_max_columns);
    }

    void write_dimensions_and_captions()
    {
        const int width = std::max(width_of_cells(), static_cast<int>(captions_.size()));
        in_.u32(); // first row
        // The second number is one past the last row. An empty sheet's 0 becomes 1, as row 0 now
        // holds the captions.
        out_.record(Type::dimensions).u32(0).u32(std::max(in_.u32(), 1u)).u16(0).u16(width).u16(0);
        while (in_.next_is(Type::row))
            copy(in_.next());

        // Row 0 goes behind the row records and ahead of the other cells. Columns past the
        // captions get blank cells, so that the old row's formats do not matter there.
        for (int column = 0; column < width; ++column) {
            const auto [text, style] =
                column < std::ssize(captions_) ? captions_[column] : StyledCaption{{}, CaptionStyle::plain};
            out_.record(text.isEmpty() ? Type::blank : Type::label).u16(0).u16(column);
            out_.u16(first_caption_format_ + static_cast<int>(style));
            if (!text.isEmpty())
                out_.u16(text.size()).unicode_text(text);
        }
        captions_written_ = true;
    }

    biff::Reader in_;
    biff::Writer out_;
    const std::vector<StyledCaption>& captions_;
    std::map<size_t, int> offset_fields_; // by a sheet's old offset: where its new one must be entered
    int first_caption_format_ = 0;
    bool captions_written_ = false;
};

} // namespace

void replace_xls_captions(const QString& path, const QString& sheet_name, const std::vector<StyledCaption>& captions)
{
    check_row(SheetRow(captions.size()), 0, xls_max_rows, xls_max_columns);
    for (const StyledCaption& caption : captions) {
        if (caption.text.size() > max_caption_length)
            throw Error(fill("标题超过了{}个字符。", max_caption_length));
    }
    const QByteArray file = read_bytes(path);
    // A bare workbook stream, which Workbook can read, is refused here.
    if (!CompoundFile::has_signature(file))
        throw Error("文件不是xls格式的excel文件。");
    const CompoundFile container(file);
    const QByteArray stream = container.workbook_stream();
    // The edit is complete before replace_file is called, so an Error from it leaves the file as
    // it was.
    replace_file(path, compound_file_with(CaptionEditor(stream, captions).edit(sheet_name), &container));
}

} // namespace teskar
