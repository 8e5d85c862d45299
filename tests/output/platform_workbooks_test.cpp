#include "base/files.h"
#include "output/platform_workbooks.h"
#include "output/special_business.h"
#include "sheets/workbook_writer.h"
#include "support/outside_programs.h"
#include "working_lines.h"

#include <QFile>

namespace teskar::test {
namespace {

/// A row of the special-business sheet with texts in the given columns, counted from 1.
SheetRow business_row(const Value& djh, const std::vector<int>& filled_columns = {})
{
    SheetRow row(80);
    row.front() = djh;
    for (const int column : filled_columns)
        row[column - 1] = fill("列{}", column);
    return row;
}

struct SpecialBusiness : testing::Test {
    void put_business(std::vector<SheetRow> rows, const QString& sheet_name = "特定业务信息")
    {
        rows.insert(rows.begin(), 3, SheetRow(80, QString("标题")));
        write_workbook(folder.path(full_template_name), {{sheet_name, rows}});
    }

    /// Two documents from row 4 on, as a program that stores formulas without their results writes them.
    void put_business_with_formulas(const QString& cells)
    {
        run_python(R"(import openpyxl, sys
book = openpyxl.Workbook()
sheet = book.active
sheet.title = '特定业务信息'
for row in range(3):
    sheet.append(['标题'] * 80)
sheet.append([1, '列2'])
sheet.append([2, '列2'])
for cell in sys.argv[2].split(','):
    sheet[cell] = '=1+1'
book.save(sys.argv[1]))",
                   {folder.path(full_template_name), cells});
    }

    std::vector<SheetRow> read(const QString& first_spbm = pen_code)
    {
        return read_special_business(folder.path(full_template_name), first_spbm, stamp);
    }

    ScratchFolder folder;
};

TEST_F(SpecialBusiness, TheFirstRowMustSuitTheGoodsAndDecidesTheKind)
{
    const struct {
        std::vector<int> columns;
        const char *spbm, *outcome;
    } cases[] = {
        {{7}, "301", "<货物运输服务>"},
        {{11}, "302", "不是货物运输的商品编码"},
        {{2, 7}, "301", "<建筑服务>"},
        {{12}, "301", "不是不动产销售的商品编码"},
        {{12}, "50", "<>"},
        {{20}, "106", "不是不动产销售的商品编码"},
        {{13}, "50", "<不动产销售>"},
        {{6, 21}, "106", "<不动产经营租赁服务>"},
        {{75}, "106", "<拖拉机和联合收割机>"},
    };
    for (const auto& c : cases) {
        put_business({business_row(1.0, c.columns), business_row(2.0, {7, 13})});
        QString kind;
        const QString refusal = error_of<Refusal>([&] { kind = '<' + special_business_type(read(c.spbm)) + '>'; });
        EXPECT_THAT(kind.isEmpty() ? refusal : kind, Holds(c.outcome));
    }
}

TEST_F(SpecialBusiness, NeedsItsSheetAndAFirstDocumentNumber)
{
    put_business({}, "别的");
    EXPECT_EQ(error_of<Refusal>([&] { read(); }), "清单模板-完整，不存在sheet特定业务信息，请更新完整模板。");
    put_business({business_row({}), business_row(1.0)});
    EXPECT_EQ(error_of<Refusal>([&] { read(); }), "请填写完整模板，“特定业务信息”表的单据号。");
}

TEST_F(SpecialBusiness, RowsContinueTheDocumentAboveAndEndAtTwoThousand)
{
    std::vector rows{business_row(QString("001")), business_row({}), business_row(12345678.0)};
    rows.resize(2500, business_row({}, {2}));
    put_business(rows);
    rows = read();
    ASSERT_EQ(rows.size(), 2000u);
    EXPECT_EQ(rows[0].size(), 77u);
    EXPECT_EQ(value_text(rows[1][0]), "2401020304050000001");
    EXPECT_EQ(value_text(rows[1999][0]), "24010203040512345678");
}

TEST_F(SpecialBusiness, RefusesAFormulaWhoseResultTheFileDoesNotKeep)
{
    const struct {
        const char* cells;
        int column, row;
    } cases[] = {{"A4", 1, 4}, {"G4", 7, 4}, {"A5", 1, 5}, {"BY5,BZ4", 77, 5}};
    for (const auto& [cells, column, row] : cases) {
        put_business_with_formulas(cells);
        EXPECT_EQ(error_of<Refusal>([&] { read(); }),
                  fill("“特定业务信息”表第{}列第{}行是公式，但文件中没有保存它的计算结果，无法读取。\n"
                       "请用Excel或WPS打开文件，保存后再导入。",
                       column, row))
            << cells;
    }

    put_business_with_formulas("A1,C3,BZ4");
    EXPECT_EQ(read().size(), 2u) << "headings and columns beyond the platform's";
}

/// With templates that another program has written, as the platform's are.
struct PlatformWorkbooks : SpecialBusiness {
    PlatformWorkbooks()
    {
        put_business({});
        make_folder(folder.component(""));
        run_python(R"(import openpyxl, sys
def template(path, titles):
    book = openpyxl.Workbook()
    book.remove(book.active)
    for title in titles:
        book.create_sheet(title)['A3'] = '标题'
    if len(titles) > 1:
        book[titles[0]]['O4'], book[titles[0]]['P4'] = ' 销方银行 ', 12345
    book.save(path)
template(sys.argv[1], ['1-明细模板'])
template(sys.argv[2], ['1-发票基本信息', '2-发票明细信息', '3-特定业务信息']))",
                   {folder.component(item_list_workbook), folder.component(batch_workbook)});
    }

    QString generate(const std::vector<MainRow>& lines, InvoiceType kplx = InvoiceType::platform_ordinary)
    {
        store_lines(folder, lines);
        return gen_qd_excel(folder, Settings({.kplx = kplx}), FakeClock().now(), own_list);
    }

    /// The filled cells from row 3 on as openpyxl reads them, a line for each row of each sheet.
    QString cells(const char* workbook)
    {
        return run_python(R"(import openpyxl, sys
for sheet in openpyxl.load_workbook(sys.argv[1]):
    for row in sheet.iter_rows(min_row=3):
        print(*(f'{cell.coordinate}={cell.value!r}' for cell in row if cell.value is not None)))",
                          {folder.path(workbook)});
    }

    bool exists(const char* workbook) const { return QFile::exists(folder.path(workbook)); }
};

TEST_F(PlatformWorkbooks, OneDocumentGivesBothAndSeveralOnlyTheBatch)
{
    const QByteArray batch_template = read_bytes(folder.component(batch_workbook));
    const auto one_pen_sums = "发票数量：1\n金额合计：100.00\n税额合计：13.00\n价税合计：113.00";
    const auto two_pen_sums = "发票数量：2\n金额合计：200.00\n税额合计：26.00\n价税合计：226.00";
    EXPECT_EQ(generate({pens()}),
              fill("已生成全电excel:\n{}\n{}\n{}", item_list_workbook, batch_workbook, one_pen_sums));
    EXPECT_EQ(cells(item_list_workbook),
              "A3='标题'\nA4='钢笔' B4='1060401020000000000' C4='0.5mm' D4='支' E4=2 F4=56.5 G4=113 H4=0.13\n");

    put_business({business_row(2.0, {2})});
    EXPECT_EQ(generate({pens("1"), pens("2")}), fill("已生成全电批量excel:\n{}\n{}", batch_workbook, two_pen_sums));
    EXPECT_FALSE(exists(item_list_workbook));
    EXPECT_EQ(cells(batch_workbook), R"(A3='标题'
A4='2401020304050000001' B4='普通发票' C4='建筑服务' D4='是' E4='是' F4='甲公司' N4='否' O4='销方银行' P4='12345'
A5='2401020304050000002' B5='普通发票' C5='建筑服务' D5='是' E5='是' F5='甲公司' N5='否' O5='销方银行' P5='12345'
A3='标题'
A4='2401020304050000001' B4='钢笔' C4='1060401020000000000' D4='0.5mm' E4='支' F4=2 G4=56.5 H4=113 I4=0.13 J4=0 K4='否'
A5='2401020304050000002' B5='钢笔' C5='1060401020000000000' D5='0.5mm' E5='支' F5=2 G5=56.5 H5=113 I5=0.13 J5=0 K5='否'
A3='标题'
A4='2401020304050000002' B4='列2'
)");
    EXPECT_EQ(read_bytes(folder.component(batch_workbook)), batch_template);
}

TEST_F(PlatformWorkbooks, EveryStopIsReportedAndLeavesNoStaleWorkbookOnceWritingBegins)
{
    const auto refusal = [&](const std::vector<MainRow>& lines, InvoiceType kplx = InvoiceType::platform_ordinary) {
        return error_of<Refusal>([&] { generate(lines, kplx); });
    };
    generate({pens()});
    EXPECT_THAT(refusal({pens()}, InvoiceType::paper), Holds("请修改开票类型：全电普、全电专。"));
    EXPECT_THAT(refusal({pens("1"), pens("01")}), Holds("单据号1和01"));
    EXPECT_TRUE(exists(item_list_workbook) && exists(batch_workbook));

    EXPECT_EQ(error_of([&] { generate({pens_with(&MainRow::hsdj, Figure())}); }), "单据号1的商品“钢笔”没有单价。");
    EXPECT_FALSE(exists(item_list_workbook) || exists(batch_workbook));

    remove_file(folder.component(batch_workbook));
    EXPECT_THAT(refusal({pens()}), Holds("生成全电批量excel模板失败。\n"));
    EXPECT_TRUE(exists(item_list_workbook) && !exists(batch_workbook));

    remove_file(folder.component(item_list_workbook));
    EXPECT_EQ(refusal({pens()}),
              "生成全电清单excel模板失败。\n可能原因：表格\"发票开具项目信息导入模板1.xlsx\"已打开。\n"
              "解决方法：请关闭后重试。");
    EXPECT_FALSE(exists(item_list_workbook));

    folder.put(QString(batch_workbook) + "/cannot be removed", {});
    EXPECT_EQ(refusal({pens()}), fill("请先关闭“{}”文件。再重试。", batch_workbook));
}

TEST_F(PlatformWorkbooks, AFormulaWithoutItsResultInTheSpecialBusinessSheetStopsBeforeTheBatchIsWritten)
{
    generate({pens()});
    put_business_with_formulas("B5");
    EXPECT_THAT(error_of<Refusal>([&] {
                    generate({pens("1"), pens("2")});
                }),
                Holds("“特定业务信息”表第2列第5行是公式"));
    EXPECT_FALSE(exists(item_list_workbook) || exists(batch_workbook));
}

} // namespace
} // namespace teskar::test
