#include "customers/customer_workbook.h"

#include "base/cell.h"
#include "base/error.h"
#include "base/text.h"
#include "sheets/workbook.h"
#include "sheets/workbook_writer.h"

namespace teskar {
namespace {

const QStringList captions = {"购方名称", "购方税号", "购方地址电话", "购方银行账号"};

void check_captions(const Sheet& sheet)
{
    if (sheet.row_count() == 0)
        throw Error("工作簿的第一个工作表是空的。");
    for (int column = 0; column < captions.size(); ++column) {
        if (cell_text(sheet.cell(0, column)) != captions[column]) {
            throw Refusal(fill("导入客户编码模板失败，请检查模板标题是否正确：\n{}\n"
                               "温馨提示：如果是从旧版的软件模板中读取，需要删除模板中的A列，保存关闭，再导入。",
                               captions.join(',')));
        }
    }
}

} // namespace

std::vector<Customer> read_customer_workbook(const QString& path)
{
    const Sheet sheet = Workbook(path).sheet(0);
    check_captions(sheet);

    std::vector<Customer> customers;
    for (int row = 1; row < sheet.row_count(); ++row) {
        // Tax numbers and accounts are often typed as numbers, too long for a cell to keep every digit.
        const auto text = [&](int column) {
            return replace_special_word(cell_digits(imported_cell(sheet, row, column, captions[column])));
        };
        customers.push_back({text(0), text(1), text(2), text(3)});
    }
    return customers;
}

void write_customer_workbook(const QString& path, const std::vector<Customer>& customers)
{
    NewSheet sheet{.name = "客户编码"};
    sheet.rows.emplace_back(captions.begin(), captions.end());
    for (const Customer& customer : customers)
        sheet.rows.push_back({customer.gfmc, customer.gfsh, customer.gfdzdh, customer.gfyhzh});
    write_workbook(path, {sheet});
}

} // namespace teskar
