/*
 * Tests the workbooks for paper lists, one for each document, from stored lines to the cells in
 * the files. generate() stores the lines and returns the message of gen_fp_excel, rows() reads a
 * workbook back with xlrd, and lists() names the workbooks present. Each generation first removes
 * old lists from the folder, so the tests leave files there beforehand.
 */
#include "output/paper_lists.h"
#include "support/outside_programs.h"
#include "working_lines.h"

namespace teskar::test {
namespace {

struct PaperLists : testing::Test {
    QString generate(const std::vector<MainRow>& lines, const Config& config = {})
    {
        store_lines(folder, lines);
        return gen_fp_excel(folder, Settings(config), own_list);
    }

    /// As xlrd reads them.
    QStringList rows(const QString& djh)
    {
        // Quotes from repr tell text cells from numbers, and an empty cell prints nothing. The
        // captions are row 0, so the goods start at row 1.
        return run_python(R"(import sys, xlrd
for row in xlrd.open_workbook(sys.argv[1]).sheet_by_name('纸质清单模板').get_rows():
    print('|'.join(repr(cell.value) if cell.value != '' else '' for cell in row)))",
                          {folder.path("纸质票清单-" + djh + ".xls")})
            .split('\n');
    }

    QStringList lists() const { return folder.names("").filter("纸质票清单-"); }

    ScratchFolder folder;
};

TEST_F(PaperLists, ReplaceTheOldOnesByAWorkbookForEachDocument)
{
    for (const char* name : {"纸质票清单-9.xls", "纸质票清单-9.xlsx", "纸质票清单-8.XLS"})
        folder.put(name, "old");
    // This line sets zk to 2.5 but leaves hszk at zero. With tax-inclusive prices the tax on the
    // discount is then 0 - 2.5, which raises the total tax from 39.00 to 41.50; the net amount is
    // 300 - 2.5 = 297.50.
    MainRow discounted = pens("2", [](MainRow& line) {
        line.slv = 0.03_d;
        line.zk = 2.5_d;
        line.dj = 8.0E+2_d;
        line.syyhzcbz = "1";
    });
    const std::vector lines{pens("1"), discounted, pens_with(&MainRow::slv, 0.01_d, "2")};

    EXPECT_EQ(
        generate(lines),
        "已生成纸质票清单excel:\n发票数量：2\n金额合计：297.50\n税额合计：41.50\n价税合计：339.00\nexcel文件位置：纸质票清单-单据号.xls\n已替换历史文件。");
    // Only names that end in .xls in lower case count as old lists: the .xlsx and the .XLS file
    // stay.
    EXPECT_THAT(lists(), testing::UnorderedElementsAre("纸质票清单-1.xls", "纸质票清单-2.xls", "纸质票清单-8.XLS",
                                                       "纸质票清单-9.xlsx"));
    const QStringList first = rows("1");
    EXPECT_EQ(first[0].count('|'), 20);
    EXPECT_EQ(first[1],
              "1.0|'钢笔'|'支'|'0.5mm'|2.0|113.0|0.13||0.0|13.0|||56.5|'1'|'50.0'|'1060401020000000000'||'0'|||'0'");

    // The second run has tax-exclusive prices, so the amount is 100 instead of 113 and the
    // discount tax comes from the rate: 2.5 * 0.03 = 0.075, rounded to 0.08.
    generate(lines, {.djlx = PriceType::tax_exclusive});
    const QStringList second = rows("2");
    EXPECT_EQ(
        second[1],
        "1.0|'钢笔'|'支'|'0.5mm'|2.0|100.0|0.03||2.5|13.0|0.08||'800'|'0'|'50.0'|'1060401020000000000'||1.0|||'0'");
    EXPECT_EQ(second[2],
              "2.0|'钢笔'|'支'|'0.5mm'|2.0|100.0|0.01||0.0|13.0|||'50'|'0'|'50.0'|'1060401020000000000'||'1'|||'0'");
}

TEST_F(PaperLists, ReportWhatStopsThem)
{
    EXPECT_THAT(error_of<Refusal>([&] { generate({pens()}, {.kplx = InvoiceType::electronic_purchase}); }),
                Holds("原因：开票类型为：电子。此功能仅支持：专普。"));

    // A name of 300 digits is more than usual file systems allow, so saving this workbook fails.
    // The one for document 2 is written all the same, although the call ends in a refusal.
    const QString too_long_for_a_file_name(300, '1');
    EXPECT_THAT(error_of<Refusal>([&] {
                    generate({pens(too_long_for_a_file_name), pens("2")});
                }),
                Holds("生成纸质票excel模板失败。\n可能原因：表格\"纸质票清单-单据号.xls\"已打开。"));
    EXPECT_EQ(lists(), QStringList("纸质票清单-2.xls"));

    // A folder with a file in it, under the name of an old list, cannot be deleted like a file.
    // The refusal must come before any new workbook is written.
    folder.put("纸质票清单-3.xls/cannot be removed", {});
    EXPECT_EQ(error_of<Refusal>([&] { generate({pens()}); }), "请先关闭“纸质票清单-”开头的excel文件。再重试。");
    EXPECT_FALSE(lists().contains("纸质票清单-1.xls"));
}

} // namespace
} // namespace teskar::test
