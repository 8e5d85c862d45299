#include "sheets/xlsx_template.h"
#include "sheets/zip_archive.h"
#include "workbook_fixture.h"

namespace teskar::test {
namespace {

using TemplateFilling = WorkbookFixture;
using testing::HasSubstr;
using testing::Not;

TEST_F(TemplateFilling, SetsCellsAndKeepsEverythingElse)
{
    const QString source = sample("template.xlsx");
    const QByteArray source_bytes = read_bytes(source);
    XlsxTemplate book(source);
    book.set_rows("明细", 1, {{"=A1", "1090101010000000001", ""}, {0.13, "007"}});
    book.set_rows("明细", 7, {{1.0, 2.0}});
    book.set_rows("明细", 7, {{qint64{3}}});
    const QString file = path("filled.xlsx");
    book.save_as(file);

    const char* inspect = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book['明细']
print(sheet.dimensions, sheet['A2'].data_type, sheet['A2'].font.b, sheet['C2'].font.b, sheet['B3'].number_format,
      sheet['B6'].value, sheet.data_validations.dataValidation[0].sqref, book['选项'].sheet_state))";
    EXPECT_EQ(run_python(inspect, {file}).trimmed(), "A1:D8 s True True @ =1+1 C2:C100 hidden");
    EXPECT_EQ(read_outside(through_libreoffice(file, "xlsx"))[0]["rows"], nlohmann::json::parse(R"([
        ["标题", null, null, null], ["=A1", "1090101010000000001", null, "kept"], [0.13, "007", null, null],
        ["old", null, null, null], [null, null, null, null], ["below", 2, null, null], [null, null, null, null],
        [3, 2, null, null]])"));

    const ZipArchive before(source_bytes), after(read_bytes(file));
    EXPECT_EQ(after.names(), before.names());
    for (const QString& name : before.names())
        EXPECT_EQ(after.read(name) == before.read(name), name != "xl/worksheets/sheet1.xml") << name;
    EXPECT_THAT(after.read("xl/worksheets/sheet1.xml"), HasSubstr(R"(<dimension ref="A1:D8")"));
    EXPECT_EQ(read_bytes(source), source_bytes);
    EXPECT_EQ(book.sheet("明细").cell(1, 0), Value("old"));
}

TEST_F(TemplateFilling, LeavesNoTraceOfAnOverwrittenFormula)
{
    XlsxTemplate book(sample("rare_markup.xlsx"));
    book.set_rows("S", 1, {{"new"}, {5.0}});
    book.save_as(path("filled.xlsx"));

    Rows expected = book.sheet("S").rows();
    expected[1][0] = "new";
    expected[2][0] = 5.0;
    EXPECT_EQ(Workbook(path("filled.xlsx")).sheet(0).rows(), expected);
    const ZipArchive archive(read_bytes(path("filled.xlsx")));
    EXPECT_THAT(archive.read("data.xml"), HasSubstr(R"(<x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:t>new)"));
    for (const QString& name : archive.names())
        EXPECT_THAT(archive.read(name), Not(testing::ContainsRegex("calcChain|<x:f"))) << name;
}

TEST_F(TemplateFilling, ReportsAWrongTemplateAndAFailedSave)
{
    EXPECT_THAT(error_of([&] { XlsxTemplate(sample("xlwt.xls")); }), Holds("不是xlsx"));
    XlsxTemplate book(sample("template.xlsx"));
    EXPECT_THAT(error_of([&] { book.set_rows("无", 3, {}); }), Holds("“无”"));
    EXPECT_THROW(book.save_as(path("no folder/filled.xlsx")), Error);
}

} // namespace
} // namespace teskar::test
