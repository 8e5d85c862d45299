#include "workbook_fixture.h"

namespace teskar::test {
namespace {

using SheetReading = WorkbookFixture;

TEST_F(SheetReading, AgreesWithOutsideReadersOnFilesOfOtherWriters)
{
    for (const char* name : {"xlwt.xls", "scattered.xls", "openpyxl.xlsx", "excel95.xls"}) {
        const QString file = sample(name);
        EXPECT_EQ(dump(file), read_outside(file)) << name;
    }
}

TEST_F(SheetReading, GivesTheFormulaResultsThatLibreOfficeSaved)
{
    const QString source = sample("openpyxl.xlsx");
    for (const char* format : {"xls", "xlsx"}) {
        const QString file = through_libreoffice(source, format);
        EXPECT_EQ(dump(file), read_outside(file)) << format;
        const Sheet sheet = Workbook(file).sheet("数据");
        EXPECT_EQ(sheet.row(4), (SheetRow{1235.56, "商品名称甲", "#DIV/0!", qint64{1}, "#N/A", {}, {}})) << format;
    }
}

TEST_F(SheetReading, FollowsSplitStringsAndPackedNumbersAndSkipsCharts)
{
    EXPECT_EQ(Workbook(sample("rare_records.xls")).sheet(0).rows(),
              (Rows{{"ab汉字", "𠮷", "end", "富"}, {-5.0, 12.34, 1.5, 0.015}, {"a甲", 2.5, {}, {}}}));
}

TEST_F(SheetReading, TakesPrefixesEscapesAndMissingReferences)
{
    EXPECT_EQ(Workbook(sample("rare_markup.xlsx")).sheet("S").rows(),
              (Rows{{"汉字", {}, "a\rb_x0041_"},
                    {{}, {}, {}},
                    {2.0, 2.0, 45293.5},
                    {qint64{1090101010000000001}, "12元", qint64{1}}}));
}

TEST_F(SheetReading, TellsAFormulaWhoseResultIsNotKeptFromAnEmptyCell)
{
    const Sheet sheet = Workbook(sample("unworked_formulas.xlsx")).sheet(0);
    EXPECT_EQ(sheet.rows(), (Rows{SheetRow(6), {2.0, "", "#DIV/0!", {}, {}, 1.0}, {"", "", {}, {}, {}, {}}}));
    std::vector<bool> lacking;
    for (const int row : {0, 1, 2})
        for (int column = 0; column < 7; ++column)
            lacking.push_back(sheet.lacks_result(row, column));
    EXPECT_EQ(lacking, (std::vector<bool>{true,  true,  true,  true,  false, true,  false, //
                                          false, false, false, false, false, false, false, //
                                          false, false, true,  false, false, false, false}));
    EXPECT_EQ(imported_cell(sheet, 1, 0, "金额"), Value(2.0));
    EXPECT_EQ(error_of<Refusal>([&] { imported_cell(sheet, 0, 1, "折扣"); }),
              "“折扣”列第1行是公式，但文件中没有保存它的计算结果，无法读取。\n请用Excel或WPS打开文件，保存后再导入。");

    // As a program that works out no formula writes them.
    const Sheet written = Workbook(sample("openpyxl.xlsx")).sheet("数据");
    EXPECT_TRUE(written.lacks_result(4, 0) && written.lacks_result(4, 4) && !written.lacks_result(5, 0));
    // An .xls formula always keeps a result. The empty text that xlwt puts there is also how LibreOffice keeps the
    // result of ="", so it is read as that.
    const Sheet legacy = Workbook(sample("xlwt.xls")).sheet("数据");
    EXPECT_EQ(legacy.cell(4, 0), Value(""));
    EXPECT_FALSE(legacy.lacks_result(4, 0));
}

TEST_F(SheetReading, TakesCellsInAnyOrder)
{
    Sheet sheet;
    for (const int column : {1, 2, 0, 4}) {
        for (const int row : {2, 0})
            sheet.set_cell(row, column, 10.0 * row + column);
    }
    EXPECT_EQ(sheet.rows(), (Rows{{0.0, 1.0, 2.0, {}, 4.0}, SheetRow(5), {20.0, 21.0, 22.0, {}, 24.0}}));
}

TEST_F(SheetReading, CanForceGbkOnAnExcel95File)
{
    const QString file = sample("mislabelled95.xls");
    EXPECT_EQ(Workbook(file).sheet(0).rows(), Rows{{"·¢Æ±"}});
    EXPECT_EQ(Workbook(file, LegacyEncoding::gbk).sheet("发票").rows(), Rows{{"发票"}});

    const QString undefined = sample("undefined95.xls");
    EXPECT_THAT(error_of([&] { Workbook(undefined).sheet(0); }), Holds("无法按代码页1252解码"));
    EXPECT_EQ(Workbook(undefined, LegacyEncoding::gbk).sheet("稅率").rows(), Rows{{"稅率"}});
}

TEST_F(SheetReading, TellsTheFormatByContentAndNamesWhatIsMissing)
{
    move_file(sample("xlwt.xls"), path("renamed.xlsx"));
    const Workbook workbook(path("renamed.xlsx"));
    EXPECT_EQ(workbook.sheet_names(), (QStringList{"空", "数据", "说明"}));
    EXPECT_THAT(error_of([&] { workbook.sheet(3); }), Holds("第4个表页"));
    EXPECT_THAT(error_of([&] { workbook.sheet("无"); }), Holds("“无”"));
    EXPECT_THAT(error_of([&] { workbook.sheet(0).row(0); }), Holds("没有第1行"));
    EXPECT_TRUE(is_null(workbook.sheet(2).cell(0, 1)));
}

TEST_F(SheetReading, SaysWhatIsWrongWithABadFile)
{
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"cut.xls", "损坏或不完整"},
        {"cut.xlsx", "损坏或不完整"},
        {"empty.xls", "空文件"},
        {"html.xls", "网页"},
        {"csv.xls", "CSV"},
        {"password.xls", "已加密"},
        {"password.xlsx", "已加密"},
        {"looping.xls", "扇区链形成循环"},
        {"deep_directory.xls", "没有excel工作簿"},
        {"string_count.xls", "不存在的文本"},
        {"far_column.xls", "超出范围"},
        {"far_row.xlsx", "超出范围"},
        {"vast.xlsx", "单元格过多"},
        {"bomb.xlsx", "解压后过大"},
        {"lying_bomb.xlsx", "无法解压"},
        {"entities.xlsx", "XML格式有误"},
    };
    for (const auto& bad : cases) {
        const QString file = sample(bad.name);
        EXPECT_THAT(error_of([&] { Workbook(file).sheet(0); }), Holds(bad.message)) << bad.name;
    }
    EXPECT_THAT(error_of([&] { dump(path("html.xls")); }), Holds("网页"));
}

} // namespace
} // namespace teskar::test
