/*
 * Produces the two platform workbooks from the checked lines. `gen_qd_excel` tests the invoice
 * type, has the table checked, removes the old workbooks, writes the item list if there is a
 * single document, and then writes the batch workbook. Each writing function loads a template from
 * the component folder, replaces rows from the fourth on and saves the result under the same name
 * in the program folder.
 */
#include "output/platform_workbooks.h"

#include "base/cell.h"
#include "base/error.h"
#include "base/text.h"
#include "output/documents.h"
#include "output/main_checks.h"
#include "output/old_files.h"
#include "output/special_business.h"
#include "sheets/xlsx_template.h"

namespace teskar {

namespace {

// Counted from 0, so this is row 4 of the sheet.
constexpr int first_row = 3; // below the platform's three heading rows
constexpr int business_kind_column = 'C' - 'A';
constexpr std::array seller_bank_columns{'O' - 'A', 'P' - 'A', 'Q' - 'A'};

// Each row must already reach the column, because `at` throws for a shorter one. The invoice rows
// have 24 cells, enough for C and for O to Q.
void set_column(std::vector<SheetRow>& rows, int column, const QString& text)
{
    for (SheetRow& row : rows)
        row.at(column) = text;
}

[[noreturn]] void refuse(const QString& message)
{
    throw Refusal(message);
}

} // namespace

QString gen_qd_excel(const ProgramFolder& folder, const Settings& settings, const QDateTime& now,
                     const QString& list_mark)
{
    if (!settings.is_platform())
        refuse("生成全电清单excel失败。\n解决办法：如果开的是全电票，请修改开票类型：全电普、全电专。\n");
    const std::vector<MainRow> lines = check_main_table(folder, settings, OutputKind::platform_workbooks, list_mark);
    // Both names are removed even when only the batch workbook will be written. Otherwise an item
    // list from an earlier run would remain beside a batch it does not belong to.
    for (const char* name : {item_list_workbook, batch_workbook})
        remove_old_file(folder.path(name), fill("请先关闭“{}”文件。再重试。", name));

    const bool one_document = documents_of(lines).size() == 1;
    if (one_document) {
        // Built outside `guarded`, so an Error about a blank price is not reported as a workbook
        // that is open elsewhere.
        const std::vector<SheetRow> items = item_list_rows(lines, settings);
        guarded(
            fill("生成全电清单excel模板失败。\n可能原因：表格\"{}\"已打开。\n解决方法：请关闭后重试。",
                 item_list_workbook),
            [&] { write_qd_base_excel(folder, items); }, refuse);
    }

    // One stamp serves both calls below, so that the serials in the business sheet match those in
    // the invoice and detail sheets.
    const QString djh_prefix = generation_stamp(now);
    BatchRows rows = batch_rows(lines, settings, djh_prefix);
    rows.business_data = read_special_business(folder.path(full_template_name), lines.front().spbm, djh_prefix);
    guarded(
        "生成全电批量excel模板失败。\n{trace}", [&] { write_qd_excel(folder, std::move(rows)); }, refuse);

    const QString sums = fp_sum_msg(lines, settings.djlx);
    if (one_document)
        return fill("已生成全电excel:\n{}\n{}\n{}", item_list_workbook, batch_workbook, sums);
    return fill("已生成全电批量excel:\n{}\n{}", batch_workbook, sums);
}

void write_qd_base_excel(const ProgramFolder& folder, std::vector<SheetRow> detail_data)
{
    XlsxTemplate workbook(folder.component(item_list_workbook));
    workbook.set_rows(item_list_sheet, first_row, std::move(detail_data));
    workbook.save_as(folder.path(item_list_workbook));
}

void write_qd_excel(const ProgramFolder& folder, BatchRows rows)
{
    XlsxTemplate workbook(folder.component(batch_workbook));
    // The kind must be read before `business_data` is moved away below. It overwrites column C in
    // every invoice row, including the purchase mark.
    if (const QString kind = special_business_type(rows.business_data); !kind.isEmpty())
        set_column(rows.invoice_data, business_kind_column, kind);
    // The bank details are read from the template's row 4 before `set_rows` fills that row, and
    // are then copied into every invoice row.
    const Sheet invoices = workbook.sheet(batch_invoice_sheet);
    for (const int column : seller_bank_columns)
        set_column(rows.invoice_data, column, cell_text(invoices.cell(first_row, column)));

    workbook.set_rows(batch_invoice_sheet, first_row, std::move(rows.invoice_data));
    workbook.set_rows(batch_detail_sheet, first_row, std::move(rows.detail_data));
    workbook.set_rows(batch_business_sheet, first_row, std::move(rows.business_data));
    workbook.save_as(folder.path(batch_workbook));
}

} // namespace teskar
