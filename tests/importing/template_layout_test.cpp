/*
 * Puts a full and a simple list into a scratch folder and reads both workbooks back in Python with
 * xlrd, so the layout is checked by a reader that shares no code with the C++ side. The script
 * prints sheet names, headings and column formats, which are compared as one text.
 */
#include "support/sales_lists.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

TEST(TemplateLayout, HasItsSheetsAndKeepsLongNumbersAsText)
{
    const ScratchFolder folder;
    put_full_list(folder, "");
    put_simple_list(folder, "");
    // The formats are taken from the column records, not from cells, because the first sheet has
    // only its heading row. The format '@' means text, which spares long digit strings from being
    // turned into rounded numbers. xlrd loads these records only with formatting_info=True.
    const QString described = run_python(R"(
import sys, xlrd
for path in sys.argv[1:]:
    book = xlrd.open_workbook(path, formatting_info=True)
    lines, notes = book.sheet_by_index(0), book.sheet_by_name('说明')
    print(*book.sheet_names(), lines.nrows, lines.row_values(0) == notes.row_values(0))
    formats = {column: book.format_map[book.xf_list[info.xf_index].format_key] for column, info in lines.colinfo_map.items()}
    print(*(lines.cell_value(0, column) for column in range(lines.ncols) if formats[column].format_str == '@'))
business = xlrd.open_workbook(sys.argv[1]).sheet_by_name('特定业务信息')
print(business.nrows, business.ncols, business.cell_value(0, 6))
)",
                                         {ListTemplate::full().path(folder), ListTemplate::simple().path(folder)});
    EXPECT_EQ(described.trimmed(), "完整模板 说明 特定业务信息 1 True\n"
                                   "单据号 购方税号 购方地址电话 购方银行账号 规格型号 商品编码\n"
                                   "简易模板 说明 1 True\n"
                                   "规格型号\n"
                                   "3 77 货物运输服务");
}

} // namespace
} // namespace teskar::test
