/*
 * Writes and reads plain rows and renews the captions of the templates. Both writers report
 * failure as false, while reading lets errors through to the caller.
 */
#include "output/legacy_workbooks.h"

#include "base/error.h"
#include "base/files.h"
#include "sheets/workbook.h"
#include "sheets/xls_captions.h"

#include <QFileInfo>

#include <cmath>

namespace teskar {

namespace {

// Drops the text of the failure, so the caller learns only whether the body ran through.
template <class Body>
bool succeeds(Body&& body)
{
    return guarded({}, body, [](const QString&) {});
}

Value tidy_number(double number)
{
    // The bound comes first in importance: casting a double of 2^63 or more to qint64 is
    // undefined. 3.0 becomes the integer 3; infinity and NaN fail the test and stay doubles.
    if (std::trunc(number) == number && std::abs(number) < 0x1p63)
        return static_cast<qint64>(number);
    // The way through text does the rounding: 1e-21 comes back as 0.
    return QString::number(number, 'f', 20).toDouble();
}

} // namespace

bool write_excel(const QString& file, const QString& sheet_name, std::vector<SheetRow> data)
{
    return succeeds([&] { replace_file(file, xls_bytes({{sheet_name, std::move(data)}})); });
}

std::optional<std::vector<SheetRow>> read_excel(const QString& file, int sheet_index)
{
    if (!QFileInfo::exists(file))
        return std::nullopt;
    std::vector<SheetRow> rows = Workbook(file).sheet(sheet_index).rows();
    for (SheetRow& row : rows)
        for (Value& cell : row)
            if (const double* number = std::get_if<double>(&cell))
                cell = tidy_number(*number);
    return rows;
}

bool modify_excel(const ProgramFolder& folder, const QString& excel_filename, const QStringList& head)
{
    // The name also decides which sheet is renewed and whether captions are highlighted at all.
    const bool is_full = excel_filename == full_template_name;
    if (!is_full && excel_filename != simple_template_name)
        return false;

    const QStringList highlight_head{"单据号", "购方名称", "商品名称", "商品编码",
                                     "数量",   "含税单价", "税率",     "含税金额"};
    std::vector<StyledCaption> captions;
    for (const QString& text : head)
        captions.push_back(
            {text, is_full && highlight_head.contains(text) ? CaptionStyle::highlighted : CaptionStyle::header});
    return succeeds(
        [&] { replace_xls_captions(folder.path(excel_filename), is_full ? "完整模板" : "简易模板", captions); });
}

} // namespace teskar
