#include "codes/goods_workbook.h"

#include "base/cell.h"
#include "base/error.h"
#include "base/text.h"
#include "sheets/workbook.h"
#include "sheets/workbook_writer.h"

namespace teskar {
namespace {

const QStringList library_captions = {"商品名称", "税率",         "规格型号",         "计量单位",   "单价",
                                      "商品编码", "商品编码简称", "税收优惠政策标志", "零税率标志", "优惠政策说明"};
const QStringList batch_match_captions = {"商品名称", "税收分类编码"};

bool has_captions(const Sheet& sheet, const QStringList& captions)
{
    for (int column = 0; column < captions.size(); ++column) {
        if (cell_text(sheet.cell(0, column)) != captions[column])
            return false;
    }
    return true;
}

Goods library_row(const Sheet& sheet, int row)
{
    const auto cell = [&](int column) { return imported_cell(sheet, row, column, library_captions[column]); };
    const auto text = [&](int column) { return replace_special_word(cell_text(cell(column))); };
    return {.spmc = text(0),
            .slv = text(1),
            .ggxh = text(2),
            .jldw = text(3),
            .dj = text(4),
            .spbm = replace_special_word(cell_digits(cell(5))),
            .spbmjc = text(6),
            .syyhzcbz = text(7),
            .lslbz = text(8),
            .yhzcsm = text(9)};
}

Goods batch_match_row(const Sheet& sheet, int row)
{
    constexpr int rate_column = 4;
    if (sheet.column_count() <= rate_column)
        throw Error("批量匹配的excel缺少E列（税率）。");
    return {.spmc = cell_text(imported_cell(sheet, row, 0, batch_match_captions[0])),
            .slv = cell_text(imported_cell(sheet, row, rate_column, "税率")),
            .spbm = cell_digits(imported_cell(sheet, row, 1, batch_match_captions[1]))};
}

} // namespace

void write_goods_workbook(Database& db, const QString& path)
{
    std::vector<NewSheet> sheets{{.name = "商品编码"}};
    std::vector<SheetRow>& rows = sheets.front().rows;
    rows.emplace_back(library_captions.begin(), library_captions.end());
    for (auto goods = db.query("SELECT spmc,slv,ggxh,jldw,dj,spbm,spbmjc,syyhzcbz,lslbz,yhzcsm FROM spbm ORDER BY id");
         goods.next();) {
        SheetRow& row = rows.emplace_back();
        for (int column = 0; column < goods.column_count(); ++column)
            row.push_back(goods.value(column));
    }
    write_workbook(path, sheets);
}

void import_goods_workbook(Database& db, const QString& path)
{
    const Sheet sheet = Workbook(path).sheet(0);
    const bool is_library = has_captions(sheet, library_captions);
    if (!is_library && !has_captions(sheet, batch_match_captions)) {
        throw Refusal("导入商品编码模板失败，请检查模板标题是否正确：\n"
                      "支持2种模板：\n"
                      "1.先导出excel，可以修改后再导入excel。\n"
                      "2.从诺诺编码网页版，批量匹配的excel。\n"
                      "温馨提示：如果是从旧版的软件模板中读取，需要删除模板中的A列，保存关闭，再导入。");
    }
    std::vector<Goods> goods;
    for (int row = 1; row < sheet.row_count(); ++row)
        goods.push_back(is_library ? library_row(sheet, row) : batch_match_row(sheet, row));
    if (is_library)
        replace_goods(db, goods, Repair::yes);
    else
        set_codes_and_rates(db, goods, Repair::yes);
}

} // namespace teskar
