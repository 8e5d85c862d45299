/*
 * Opens the workbook that the user picked and keeps the top of one sheet in a preview table, from
 * which title cells are read back by row. Loading checks the sheet before it touches the table,
 * then replaces the content in one transaction. Storing and looking up rest on one rule: sheet row
 * 0 has id 1.
 */
#include "templates/chosen_sheet.h"

#include "base/cell.h"
#include "base/error.h"
#include "base/text.h"
#include "sheets/workbook.h"

#include <algorithm>

namespace teskar {
namespace {

constexpr auto preview_table = "custom_excel";
constexpr int max_row = 30;

std::optional<Sheet> sheet_of(const Workbook& workbook, int sheet_num)
{
    if (sheet_num >= workbook.sheet_count())
        return std::nullopt;
    return workbook.sheet(sheet_num);
}

} // namespace

std::optional<Sheet> read_chosen_sheet(const QString& path, int sheet_num)
{
    // Any Error, not only one about the code page, leads to the second try, whose own Error
    // reaches the caller. A missing sheet is no Error and is not tried again.
    try {
        return sheet_of(Workbook(path), sheet_num);
    } catch (const Error&) {
        return sheet_of(Workbook(path, LegacyEncoding::gbk), sheet_num);
    }
}

void load_sheet_preview(Database& db, const QString& path, int sheet_num)
{
    const std::optional<Sheet> sheet = read_chosen_sheet(path, sheet_num);
    if (!sheet)
        throw Refusal("excel文件没有此表页，请设置正确的表页。");
    if (sheet->row_count() == 0)
        throw Error(fill("表页“{}”是空的。", sheet->name()));
    // The first column is the id, which the insert leaves out.
    const QStringList columns = db.column_names(preview_table).mid(1);
    const int width = sheet->column_count();
    if (width > columns.size())
        throw Refusal(fill("列数过多，超过了{}列，请缩短列数。", columns.size()));

    Transaction transaction(db);
    db.clear_table(preview_table);
    Statement insert = db.query(
        fill("INSERT INTO {}({}) VALUES({})", preview_table, columns.mid(0, width).join(','), placeholders(width)));
    for (int row = 0; row < std::min(sheet->row_count(), max_row); ++row) {
        insert.with();
        for (const Value& cell : sheet->row(row))
            insert.bind(cell_text(cell));
        insert.run();
    }
    transaction.commit();
}

void clear_sheet_preview(Database& db)
{
    Transaction transaction(db);
    db.clear_table(preview_table);
    transaction.commit();
}

QStringList previewed_titles(Database& db, int sheet_row)
{
    // Only the first 30 rows are stored, so index 30 asks for id 31 and is refused.
    Statement row = db.query(fill("SELECT * FROM {} WHERE id = ?", preview_table), sheet_row + 1);
    if (!row.next())
        throw Refusal("未读取到标题行，请检查。");
    QStringList titles;
    for (int column = 1; column < row.column_count(); ++column)
        titles << row.text(column);
    return titles;
}

} // namespace teskar
