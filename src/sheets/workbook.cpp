#include "sheets/workbook.h"

#include "base/files.h"
#include "base/text.h"
#include "sheets/compound_file.h"
#include "sheets/sheet_source.h"

namespace teskar {
namespace {

/// Many programs export a web page or plain text under an .xls name; Excel opens those, so users can't tell.
Error not_a_workbook(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return Error("excel文件是空文件。");
    QByteArray start = bytes.left(512);
    const bool utf16 = start.startsWith("\xFF\xFE");
    if (start.contains('\0') && !utf16)
        return Error("文件不是xls或xlsx格式的excel文件。");
    start = start.replace('\0', "").mid(utf16 ? 2 : start.startsWith("\xEF\xBB\xBF") ? 3 : 0).trimmed();
    const bool markup = start.startsWith('<') || start.startsWith("MIME-Version");
    return Error(fill("文件的内容是{}，不是真正的excel文件。请用Excel或WPS打开，另存为xls或xlsx格式。",
                      QString(markup ? "网页（HTML或XML）" : "文本（如CSV）")));
}

} // namespace

Workbook::Workbook(const QString& path, LegacyEncoding encoding) : Workbook(from_bytes(read_bytes(path), encoding)) {}

Workbook Workbook::from_bytes(const QByteArray& bytes, LegacyEncoding encoding)
{
    // Some exporters write the workbook stream of an .xls file without its container.
    if (CompoundFile::has_signature(bytes) || bytes.startsWith("\x09\x08"))
        return Workbook(open_xls(bytes, encoding));
    if (bytes.startsWith("PK\x03\x04"))
        return Workbook(open_xlsx(bytes));
    throw not_a_workbook(bytes);
}

const QStringList& Workbook::sheet_names() const
{
    return source_->sheet_names();
}

Sheet Workbook::sheet(int index) const
{
    if (index < 0 || index >= sheet_count())
        throw Error(fill("excel文件中没有第{}个表页。", index + 1));
    return source_->read_sheet(index);
}

Sheet Workbook::sheet(const QString& name) const
{
    if (!has_sheet(name))
        throw missing_sheet(name);
    return sheet(sheet_names().indexOf(name));
}

} // namespace teskar
