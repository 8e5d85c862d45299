/*
 * Describes the two list templates and opens them, turning a missing, unreadable or altered
 * workbook into a message that the user can act on.
 */
#include "importing/list_template.h"

#include "base/cell.h"
#include "base/error.h"
#include "base/text.h"
#include "sheets/workbook.h"
#include "storage/main_row.h"

#include <QFileInfo>

namespace teskar {

ListTemplate ListTemplate::full()
{
    // The captions follow main_fields, the same table by which the full list is read, so a change
    // there moves both the check and the reading.
    QStringList head;
    for (const MainField& field : main_fields)
        head << field.caption;
    return {full_template_name, "完整模板", head, "模板格式不正确，请使用原始模板。"};
}

ListTemplate ListTemplate::simple()
{
    const QStringList head{"商品名称", "规格型号", "计量单位", "数量", "单价", "税率", "金额"};
    return {simple_template_name, "简易模板", head,
            fill("导入简易模板失败，请检查模板标题是否正确：\n{}：", head.join(','))};
}

Sheet ListTemplate::open(const ProgramFolder& folder) const
{
    if (!QFileInfo::exists(path(folder)))
        throw Refusal(fill("excel文件不存在，请选择有效的excel文件。{}\n请不要修改模板名称。",
                           QDir::toNativeSeparators(path(folder))));

    Sheet sheet;
    QStringList captions;
    try {
        sheet = Workbook(path(folder)).sheet(sheet_name);
        for (const Value& cell : sheet.row(0))
            captions << cell_text(cell);
    } catch (const Error&) {
        // An error in opening the workbook, finding the sheet or reading its first row ends in the
        // template's own message.
        throw Refusal(unreadable);
    }
    // Only the first captions are compared, 7 for the simple template. Further columns to the
    // right do no harm, but a missing or moved caption is refused.
    if (captions.mid(0, head.size()) != head)
        throw Refusal(fill("导入{}失败，请检查模板标题是否正确：\n{}\n-----\n可以从模板的“说明”页，复制第一行的标题。",
                           sheet_name, head.join(',')));
    return sheet;
}

} // namespace teskar
