/*
 * Reads the special-business sheet of the user's full template into rows for the batch workbook,
 * and tells which kind of business they hold. `read_special_business` refuses a template without
 * the sheet, returns nothing if there are only headings, checks the first data row and then copies
 * the rows with serials in place of document numbers. `special_business_type` judges the whole
 * batch by the first row of that result.
 */
#include "output/special_business.h"

#include "base/cell.h"
#include "base/error.h"
#include "base/text.h"
#include "output/documents.h"
#include "sheets/sheet.h"
#include "sheets/workbook.h"

#include <algorithm>

namespace teskar {

namespace {

constexpr auto sheet_name = "特定业务信息";
constexpr int first_row = 3;
constexpr int max_rows = 2000;

/// Columns count from 1. The real-estate fields begin one column before the one that marks the kind.
constexpr struct {
    // Both ends belong to the range: 7 to 11 means five columns.
    int first_column;
    int last_column;
    // What the first line's goods code must begin with if any column of the range is filled.
    const char* code_prefix;
    const char* refusal;
} checked_groups[] = {
    {7, 11, "301",
     "填写了完整模板中，特定业务信息表的“货物运输服务”列，\n但完整模板不是货物运输的商品编码。\n请检查修改。"},
    {12, 20, "50",
     "填写了完整模板中，特定业务信息表的“不动产销售”列，\n但完整模板不是不动产销售的商品编码。\n请检查修改。"}};

/// The template's last heading row names every column by its number.
QString business_cell(const Sheet& sheet, int row, int column)
{
    return cell_text(imported_cell(sheet, row, column));
}

void check_first_row(const Sheet& sheet, const QString& first_spbm)
{
    // Takes a column counted from 1, while `business_cell` counts from 0: column 7 is read at
    // index 6.
    const auto filled = [&](int column) { return !business_cell(sheet, first_row, column - 1).isEmpty(); };
    for (const auto& group : checked_groups)
        for (int column = group.first_column; column <= group.last_column; ++column)
            if (filled(column) && !first_spbm.startsWith(group.code_prefix))
                throw Refusal(group.refusal);
    // The first row needs a number because later rows without one take over the number above them,
    // and the first has none above it.
    if (!filled(1))
        throw Refusal("请填写完整模板，“特定业务信息”表的单据号。");
}

} // namespace

std::vector<SheetRow> read_special_business(const QString& template_path, const QString& first_spbm,
                                            const QString& djh_prefix)
{
    const Workbook workbook(template_path);
    if (!workbook.has_sheet(sheet_name))
        throw Refusal(fill("清单模板-完整，不存在sheet{}，请更新完整模板。", sheet_name));
    const Sheet sheet = workbook.sheet(sheet_name);
    // Three rows or fewer are only headings. This is the normal case of a batch without special
    // business, so no check applies.
    if (sheet.row_count() <= first_row)
        return {};
    check_first_row(sheet, first_spbm);

    std::vector<SheetRow> rows;
    // Carries the last number down: rows with A, blank and B get the serials of A, A and B.
    QString djh;
    for (int index = first_row; index < std::min(sheet.row_count(), first_row + max_rows); ++index) {
        if (const QString own = business_cell(sheet, index, 0); !own.isEmpty())
            djh = own;
        // Starts the row with one cell, the serial, which replaces the sheet's own first column.
        // The loop below therefore begins at 1.
        SheetRow& row = rows.emplace_back(1, document_serial(djh_prefix, djh));
        // A sheet with fewer columns gives shorter rows, which is why `special_business_type`
        // tests the size before it reads a marker.
        for (int column = 1; column < std::min(sheet.column_count(), special_business_columns); ++column)
            row.emplace_back(business_cell(sheet, index, column));
    }
    return rows;
}

QString special_business_type(const std::vector<SheetRow>& business_data)
{
    if (business_data.empty())
        return {};
    const SheetRow& row = business_data.front();
    // Marker columns count from 1, and the first filled one in the order of the table decides. If
    // none is filled, the kind is empty and column C of the invoices stays as it was.
    for (const auto& [column, kind] : special_business_markers)
        if (column <= std::ssize(row) && !value_text(row[column - 1]).isEmpty())
            return kind;
    return {};
}

} // namespace teskar
