/*
 * Runs a custom import from file to checked lines. The sheet is opened and its title row verified,
 * the mapping turns the rows into list rows, and the row checks make them the caller's lines; the
 * working tables are emptied last.
 */
#include "templates/custom_import.h"

#include "base/text.h"
#include "importing/row_checks.h"
#include "storage/database.h"
#include "storage/main_row.h"
#include "templates/chosen_sheet.h"
#include "templates/mapped_rows.h"

namespace teskar {
namespace {

RowRules custom_rules()
{
    return {.limits = {.unit = 22},
            .warn_of_nameless_rows = false,
            .refuse_long_remark = false,
            .refuse_deduction_with_discount = false,
            .check_tax_number = false,
            .special_levies = SpecialLevyCheck::after_rates,
            .mark_one_percent = false,
            .fill_down_remark = true,
            .trim_broken_remark = false,
            .bad_policy_flag = "优惠政策标识{}内容不正确，可选范围（空，0,1）",
            .unreadable_rate = "【自定义模板】税率“{}”填写不正确，或未填写，请检查。",
            .illegal_rate = "导入失败。原因：模板中税率:{1}不合法。"};
}

Sheet open_sheet(const QString& path, SheetChoice choice)
{
    std::optional<Sheet> sheet;
    try {
        sheet = read_chosen_sheet(path, choice.sheet_num);
    } catch (const Error& error) {
        throw Refusal(fill("错误：请检查excel文件内容是否正常，表页和行号的设置是否正确。\n{}", error.text()));
    }
    if (!sheet)
        throw Refusal(fill("excel模板中,不存在此页:{}", choice.sheet_num + 1));
    // A title row at the very end passes, with nothing to read below it: of 5 rows, index 4 is
    // accepted and index 5 is refused as row 6.
    if (choice.sheet_row >= sheet->row_count())
        throw Refusal(fill("excel模板中,不存在此行。{}", choice.sheet_row + 1));
    return std::move(*sheet);
}

} // namespace

WorkerMessage import_custom_list(const CustomImport& job, std::vector<MainRow>& lines, MessageSink& sink)
{
    return guarded_job("{}", [&] {
        // The opened sheet is a temporary that lasts until this statement ends, which covers the
        // reader's references to it.
        std::vector<ListRow> rows = read_mapped_rows(open_sheet(job.zdy_excel_path, job.choice), job.choice.sheet_row,
                                                     job.mapping, job.settings);
        lines = check_rows(std::move(rows), custom_rules(), job.settings, sink);
        // Nothing that can refuse the list may come after this point, since the emptied tables
        // would not come back.
        Database db(job.folder.database());
        empty_working_tables(db, WorkingTables::both, Ids::restart);
        return WorkerMessage{WorkerMessage::Code::succeeded, "导入自定义模板成功。"};
    });
}

} // namespace teskar
