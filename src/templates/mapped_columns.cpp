/*
 * Finds the sheet columns that a mapping names and reads cells through them. The constructor does
 * the lookups and their checks once; afterwards a cell is fetched by row and field alone. A field
 * without a title keeps an empty column list, which marks it as not read from the sheet.
 */
#include "templates/mapped_columns.h"

#include "base/cell.h"
#include "base/error.h"
#include "base/text.h"

namespace teskar {
namespace {

/// A title row in both spellings that a mapping may hold: the number 2023 is "2023.0", and in the preview "2023".
struct TitleRow {
    explicit TitleRow(const SheetRow& cells)
    {
        for (const Value& cell : cells) {
            zdy_head << trim(value_text(cell));
            previewed << cell_text(cell);
        }
    }

    int column_of(const QString& title) const
    {
        // One spelling serves the whole search, so that the count and the index refer to the same
        // list; the trimmed value texts are preferred.
        const QStringList& titles = zdy_head.contains(title) ? zdy_head : previewed;
        if (!titles.contains(title))
            throw Refusal(fill("custom_model_content 标题内容不合法，在表格标题中未找到。content:{}", title));
        if (titles.count(title) > 1)
            throw Refusal(fill("在表格标题中发现重复的标题项:{}。\n请修改表格，保证每个标题都是唯一的。", title));
        return titles.indexOf(title);
    }

    QStringList zdy_head;
    QStringList previewed;
};

} // namespace

MappedColumns::MappedColumns(const Sheet& sheet, int sheet_row, const Mapping& mapping) : sheet_(sheet)
{
    const TitleRow title_row(sheet.row(sheet_row));
    QStringList custom_model_content;
    for (const FieldMapping& field : mapping)
        custom_model_content << trim(field.title);

    for (int field = 0; field < custom_model_content.size(); ++field) {
        const QString& title = custom_model_content.at(field);
        if (title.isEmpty())
            continue;
        // Whole titles are compared, so "A" and "A&B" may both draw on column A, while two fields
        // with "A" are refused.
        if (custom_model_content.count(title) > 1)
            throw Refusal(fill("标题的设置，必须是唯一的。检查到存在重复项目：{}", title));
        for (const QString& part : title.split('&'))
            columns_[field].push_back({part, title_row.column_of(part)});
    }
}

Value MappedColumns::cell_value(int row, size_t field) const
{
    // A single column passes its value on with its type, so a number stays a number. Joined
    // columns give text: "x" and 12 become "x 12".
    const std::vector<Column>& columns = columns_[field];
    if (columns.size() == 1)
        return imported_cell(sheet_, row, columns.front().index, columns.front().title);

    QString joined;
    for (const Column& column : columns) {
        const Value& cell = imported_cell(sheet_, row, column.index, column.title);
        // A telephone or account number that the sheet holds as a number must gain neither ".0" nor an exponent.
        joined += (std::holds_alternative<QString>(cell) ? value_text(cell) : cell_text(cell)) + ' ';
    }
    return trim(joined);
}

} // namespace teskar
