/*
 * Writes one goods-list workbook for each document among the checked lines. `gen_fp_excel` drives
 * the run: it tests the invoice type, has the table checked, deletes the earlier lists and then
 * saves document by document. Nothing is deleted before the checks have passed, so a refusal there
 * leaves the earlier lists in place. Each workbook is a caption row followed by one row from
 * `list_row` for each line.
 */
#include "output/paper_lists.h"

#include "base/error.h"
#include "base/text.h"
#include "output/documents.h"
#include "output/legacy_workbooks.h"
#include "output/main_checks.h"
#include "output/old_files.h"

namespace teskar {

namespace {

// Prefix and suffix both name the new lists and pick the old ones for deletion. Lists saved under
// an earlier prefix would no longer be found and removed.
constexpr auto name_prefix = "纸质票清单-";
constexpr auto name_suffix = ".xls";

// These 21 captions and the 21 values of `list_row` are matched by position only, so a column must
// be added, moved or removed in both.
constexpr std::array captions{"序号",
                              "货物或应税劳务、服务名称",
                              "计量单位",
                              "规格型号",
                              "数量",
                              "金额",
                              "税率",
                              "商品税目",
                              "折扣金额",
                              "税额",
                              "折扣税额",
                              "折扣率",
                              "单价",
                              "价格方式",
                              "税收分类编码版本号",
                              "税收分类编码",
                              "企业商品编码",
                              "使用优惠政策标识",
                              "零税率标识",
                              "优惠政策说明",
                              "中外合作油气田标识"};

QString list_name(const QString& djh)
{
    return name_prefix + djh + name_suffix;
}

// Only a blank figure leaves the cell empty; a zero is still passed on as a figure.
Value number_cell(const Figure& figure)
{
    return figure.is_blank() ? Value() : stored_number(figure);
}

Value policy_flag(const MainRow& line)
{
    // The rate is tested first, so a 1 % line gets "1" even if it carries another flag or none.
    if (line.slv == 0.01_d)
        return QString("1");
    if (line.syyhzcbz.isEmpty())
        return QString("0");
    // A flag that reads as an integer goes out as a number, any other as the text it is.
    if (const auto number = read_integer(line.syyhzcbz))
        return *number;
    return line.syyhzcbz;
}

Value price_cell(const MainRow& line, bool with_tax)
{
    if (with_tax)
        return number_cell(line.hsdj);
    // As a text, because a number cell would lose the price's last digits.
    return line.dj.is_blank() ? QString() : line.dj.plain_text();
}

SheetRow list_row(qint64 row_xh, const MainRow& line, const Settings& settings)
{
    const bool with_tax = settings.djlx == PriceType::tax_inclusive;
    // The discount's tax is derived here from the amount without tax: a discount of 100 at a rate
    // of 0.13 gives 13. If it rounds to zero, its cell stays empty.
    const Decimal zk_se = my_round(line.zk * line.slv);
    return {row_xh,
            line.spmc,
            line.jldw,
            line.ggxh,
            number_cell(line.sl),
            number_cell(with_tax ? line.hsje : line.je),
            number_cell(line.slv),
            Value(),
            number_cell(line.zk),
            number_cell(line.se),
            zk_se.is_zero() ? Value() : stored_number(zk_se),
            Value(),
            price_cell(line, with_tax),
            QString(with_tax ? "1" : "0"),
            settings.spbm_bbh,
            line.spbm,
            Value(),
            policy_flag(line),
            line.lslbz,
            line.yhzcsm,
            QString("0")};
}

// The document must have at least one line, because the first one names the file. The result is
// that of `write_excel`, which the caller collects.
bool save_excel_data(const ProgramFolder& folder, DocumentLines document, const Settings& settings)
{
    std::vector<SheetRow> rows(1);
    for (const char* caption : captions)
        rows.front().emplace_back(QString(caption));
    // Numbering starts again at 1 in each workbook.
    qint64 row_xh = 0;
    for (const MainRow& line : document)
        rows.push_back(list_row(++row_xh, line, settings));
    return write_excel(folder.path(list_name(document.front().djh)), "纸质清单模板", std::move(rows));
}

void remove_old_lists(const ProgramFolder& folder)
{
    // Hidden and system entries are asked for because QDir leaves them out by default. The first
    // list that cannot be removed ends the run, with those before it already gone.
    for (const QString& name : QDir(folder.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        if (name.startsWith(name_prefix) && name.endsWith(name_suffix))
            remove_old_file(folder.path(name), "请先关闭“纸质票清单-”开头的excel文件。再重试。");
}

} // namespace

QString gen_fp_excel(const ProgramFolder& folder, const Settings& settings, const QString& list_mark)
{
    if (settings.kplx != InvoiceType::paper)
        throw Refusal(fill("生成纸质票清单excel失败。\n原因：开票类型为：{}。此功能仅支持：专普。\n"
                           "解决办法：如果开的是纸质票，请修改开票类型：专普。\n如果开的是电子票，请使用“生成xml”。",
                           choice_text(settings.kplx)));
    const std::vector<MainRow> lines = check_main_table(folder, settings, OutputKind::paper_lists, list_mark);
    remove_old_lists(folder);

    // A failed save is only noted, so that the remaining documents are still written before the
    // Refusal below.
    bool all_saved = true;
    for (const DocumentLines document : documents_of(lines))
        if (!save_excel_data(folder, document, settings))
            all_saved = false;

    // Puts the word for the document number where a real number would stand, which gives the
    // messages a name pattern that covers all the lists.
    const QString pattern = list_name("单据号");
    if (!all_saved)
        throw Refusal(
            fill("生成纸质票excel模板失败。\n可能原因：表格\"{}\"已打开。\n解决方法：请关闭后重试。", pattern));
    return fill("已生成纸质票清单excel:\n{}\nexcel文件位置：{}\n已替换历史文件。", fp_sum_msg(lines, settings.djlx),
                pattern);
}

} // namespace teskar
