/*
 * Builds the sheets of the blank templates in memory and can type the lines of a table into them.
 * list_sheet makes the goods sheet from a ListTemplate, and notes_sheet reworks a copy of it into
 * the instructions. The goods sheet has to come first in each workbook, because filled_with writes
 * into the front one, and its rows, columns and caption styles share the same column order.
 */
#include "importing/template_layout.h"

#include "base/error.h"
#include "base/text.h"
#include "importing/list_template.h"

#include <algorithm>

namespace teskar {
namespace {

ColumnFormat format_of(const QString& caption)
{
    // Excel would round the long numbers among these to 15 digits, and drop leading zeros.
    const QStringList as_text{"单据号", "购方税号", "购方地址电话", "购方银行账号", "规格型号", "商品编码"};
    const QStringList wide{"购方名称", "购方地址电话", "购方银行账号", "备注", "商品名称"};
    const QStringList medium{"购方税号", "邮箱", "商品编码"};
    // Captions in neither list are sized by their own length: 数量 measures 4, so the minimum of 12
    // applies, while 优惠政策标识 measures 12 and gets 16.
    const int width = wide.contains(caption) ? 32 : medium.contains(caption) ? 23 : std::max(12, my_len(caption) + 4);
    return {width, as_text.contains(caption)};
}

NewSheet list_sheet(const ListTemplate& list, const QStringList& highlighted)
{
    NewSheet sheet{list.sheet_name, {SheetRow(list.head.begin(), list.head.end())}};
    for (const QString& caption : list.head) {
        sheet.columns.push_back(format_of(caption));
        sheet.caption_styles.push_back(highlighted.contains(caption) ? CaptionStyle::highlighted
                                                                     : CaptionStyle::header);
    }
    return sheet;
}

/// Its first row repeats the captions, so that a user who has spoilt them can copy them back.
NewSheet notes_sheet(NewSheet list, const QStringList& notes)
{
    const QStringList common{"请不要修改文件名称、工作表名称和第一行的标题。标题改动后，可以从本页第一行复制回去。",
                             "每行填写一条商品明细。商品名称为空的行不会导入；名称前的“*分类*”会自动去掉。",
                             "数量、单价、金额填写其中两项即可；不带数量和单价的明细，只填金额。",
                             "税率填写 0.13、13 或“免税”。勾选了“匹配税率”时，以“商品编码”界面的税率为准。"};
    list.name = "说明";
    list.rows.emplace_back();
    // Numbering runs through both lists, so after the four common notes a template's own begin
    // with 5.
    for (int number = 0; const QString& note : common + notes)
        list.rows.push_back({fill("{}. {}", ++number, note)});
    return list;
}

/// The columns are copied to the 全电 platform's sheet by position, so their meaning is whatever that sheet says.
NewSheet special_business_sheet()
{
    constexpr int column_count = 77;
    // Each number is the 1-based column where a caption stands; the cells up to the next one stay
    // empty, as in columns 3 to 6 after 建筑服务.
    const std::pair<int, QString> kinds[] = {{1, "单据号"},
                                             {2, "建筑服务"},
                                             {7, "货物运输服务"},
                                             {13, "不动产销售"},
                                             {21, "不动产经营租赁服务"},
                                             {28, "代收车船税"},
                                             {36, "旅客运输服务"},
                                             {44, "医疗服务（门诊）"},
                                             {57, "医疗服务（住院）"},
                                             {75, "拖拉机和联合收割机"}};
    SheetRow captions(column_count);
    for (const auto& [column, kind] : kinds)
        captions[column - 1] = kind;
    SheetRow numbers;
    for (int column = 1; column <= column_count; ++column)
        numbers.push_back(fill("第{}列", column));
    const QString note = "仅用于全电发票的特定业务，从第4行起填写。第1列填“完整模板”中的单据号；"
                         "其余各列与平台导入模板“3-特定业务信息”表的同一列相同。";
    // These three rows are why the note tells users to begin in row 4; adding or removing one
    // means changing that text.
    return {"特定业务信息",
            {captions, {note}, numbers},
            std::vector(column_count, ColumnFormat{22, true}),
            std::vector(column_count, CaptionStyle::header)};
}

QStringList cells_of(const QString& line)
{
    // Empty parts are kept, so in "a||b" the b remains the third cell and lands under the third
    // caption.
    QStringList cells = line.split('|');
    for (QString& cell : cells)
        cell = cell.trimmed();
    return cells;
}

size_t column_of(const NewSheet& sheet, const QString& caption)
{
    const SheetRow& head = sheet.rows.front();
    const auto found = std::ranges::find(head, Value(caption));
    if (found == head.end())
        throw Error(fill("{}没有“{}”列。", sheet.name, caption));
    return found - head.begin();
}

} // namespace

std::vector<NewSheet> blank_full_template()
{
    const NewSheet list = list_sheet(
        ListTemplate::full(), {"单据号", "购方名称", "商品名称", "商品编码", "数量", "含税单价", "税率", "含税金额"});
    // The figures restate rules of row_checks.cpp, such as the 230 bytes of remark_limit and the
    // flag ranges of check_line, and must change with them.
    const QStringList notes{
        "黄色标题是常用列。单价类型为“含税”时，填含税单价、含税金额；为“不含税”时，填单价、金额。",
        "单据号相同的行属于同一张单据。购方名称为空时，沿用上一行的购方；全部为空时，使用默认购方。",
        "商品编码是19位的税收分类编码。勾选了“匹配商品编码”时可以不填，按商品名称匹配。",
        "备注最多230字节（一个汉字算2字节），其中的 \\n 表示换行。",
        "优惠政策标识可填空、0、1；零税率标识可填空、0、1、2、3。序号、商品编码简称、税额不用填写。",
        "折扣、含税折扣、折扣率填写其中一项即可；折扣率 0.1 表示减免10%。",
        "有扣除额或1.5%税率时：单价类型须为“含税”，不能勾选自动拆分累加、合并舍位，也不能有折扣。"};
    return {list, notes_sheet(list, notes), special_business_sheet()};
}

std::vector<NewSheet> blank_simple_template()
{
    const NewSheet list = list_sheet(ListTemplate::simple(), {});
    const QStringList notes{"单价和金额是否含税，以主界面的“单价类型”为准。",
                            "需要勾选“匹配商品编码”：商品编码按商品名称从“商品编码”界面匹配。",
                            "所有明细都开给“客户编码”界面的默认购方。"};
    return {list, notes_sheet(list, notes)};
}

std::vector<NewSheet> filled_with(std::vector<NewSheet> blank, const QString& table)
{
    NewSheet& sheet = blank.front();
    // Stays empty until the caption line has been read, which is how the loop tells that line from
    // the goods lines. Entry n is the sheet column for cell n.
    std::vector<size_t> columns;
    for (const QString& line : table.split('\n')) {
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QStringList cells = cells_of(line);
        if (columns.empty()) {
            for (const QString& caption : cells)
                columns.push_back(column_of(sheet, caption));
            continue;
        }
        // Without this the loop below would step past the end of columns. A shorter line is fine
        // and leaves its last cells empty.
        if (std::cmp_greater(cells.size(), columns.size()))
            throw Error(fill("这一行的列数多于标题：{}", line));
        SheetRow& row = sheet.rows.emplace_back(sheet.columns.size());
        for (auto column = columns.begin(); const QString& cell : cells) {
            // A code such as 0101 keeps its leading zero in a text column, while 0.13 under 税率
            // becomes a number.
            const std::optional<double> number = sheet.columns[*column].text ? std::nullopt : read_double(cell);
            row[*column++] = number ? Value(*number) : Value(cell);
        }
    }
    return blank;
}

} // namespace teskar
