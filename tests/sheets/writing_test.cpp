#include "base/text.h"
#include "sheets/compound_file.h"
#include "sheets/xls_captions.h"
#include "workbook_fixture.h"

#include <cmath>

namespace teskar::test {
namespace {

using SheetWriting = WorkbookFixture;
using nlohmann::json;

/// The formats of a sheet's first row as xlrd sees them: weight, bold, size, alignments, borders and fill.
QStringList first_row_formats(const QString& file, const QString& sheet)
{
    const char* code = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for cell in book.sheet_by_name(sys.argv[2]).row(0):
    xf = book.xf_list[cell.xf_index]
    font, fill = book.font_list[xf.font_index], xf.background
    lines = [getattr(xf.border, side + '_line_style') for side in ['left', 'right', 'top', 'bottom']]
    print(font.weight, font.bold, font.height, xf.alignment.hor_align, xf.alignment.vert_align, *lines,
          book.colour_map[fill.pattern_colour_index] if fill.fill_pattern == 1 else 'unfilled'))";
    return run_python(code, {file, sheet}).trimmed().split('\n');
}

const QString plain = "400 0 200 0 2 0 0 0 0 unfilled";
const QString header = "700 1 220 1 1 1 1 1 1 unfilled";
const QString highlighted = "700 1 220 1 1 1 1 1 1 (255, 204, 0)";

TEST_F(SheetWriting, OutsideReadersAndLibreOfficeSeeTheSameCells)
{
    // Long enough for several records, and shifted so that a surrogate pair meets the end of one.
    const QString long_text = QString("𠮷").repeated(3000) + "x" + QString("𠮷").repeated(5000);
    const std::vector<NewSheet> sheets{
        {"甲&乙",
         {{"=1+1", "1090101010000000001", " <a> & \"b\" ", "两\n行"}, {}, {0.13, qint64{-7}, "", 1e20}, {long_text}}},
        {"空"}};
    const json rows = {{"=1+1", "1090101010000000001", " <a> & \"b\" ", "两\n行"},
                       {nullptr, nullptr, nullptr, nullptr},
                       {0.13, -7, nullptr, 1e20},
                       {long_text.toStdString(), nullptr, nullptr, nullptr}};
    const json expected = {{{"name", "甲&乙"}, {"rows", rows}}, {{"name", "空"}, {"rows", json::array()}}};
    for (const QString& file : {path("new.xls"), path("new.XLSX")}) {
        write_workbook(file, sheets);
        EXPECT_EQ(read_outside(file), expected) << file;
        EXPECT_EQ(dump(file), expected) << file;
        EXPECT_EQ(read_outside(through_libreoffice(file, "xlsx")), expected) << file;
    }
}

TEST_F(SheetWriting, HoldsSixtyThousandDistinctTexts)
{
    NewSheet sheet{"清单"};
    json expected;
    for (int row = 0; row < 60'000; ++row) {
        const QString text = fill("第{}号商品", row);
        sheet.rows.push_back({text, row + 0.5});
        expected.push_back({text.toStdString(), row + 0.5});
    }
    const QString file = path("long.xls");
    write_workbook(file, {sheet});
    EXPECT_TRUE(Workbook(file).sheet(0).rows() == sheet.rows);
    EXPECT_TRUE(read_outside(file)[0]["rows"] == expected);
    EXPECT_TRUE(read_outside(through_libreoffice(file, "xls"))[0]["rows"] == expected);
}

TEST_F(SheetWriting, ReadsBackTheSmallestAndALargeContainer)
{
    // A short stream lies in small sectors; beyond 7 MB the sector table outgrows the file's header.
    for (const Rows& rows : {Rows{{1.0}}, Rows(4'000, SheetRow(256, 1.0))})
        EXPECT_TRUE(Workbook::from_bytes(xls_bytes({{"S", rows}})).sheet(0).rows() == rows);
}

TEST_F(SheetWriting, KeepsWhatXmlCannotCarry)
{
    const Rows rows{{"a\x01\r\n\tb", "_x0041_", QString(QChar(0xD800)), 1234567890123456768.0}};
    EXPECT_EQ(Workbook::from_bytes(xlsx_bytes({{"S", rows}})).sheet(0).rows(), rows);
}

TEST_F(SheetWriting, FormatsCaptionsAndColumns)
{
    const QString file = path("styled.xls");
    write_workbook(file, {{.name = "S",
                           .rows = {{"甲", "乙", "丙"}},
                           .columns = {{20, true}, {12, false}},
                           .caption_styles = {CaptionStyle::highlighted, CaptionStyle::header}}});
    EXPECT_EQ(first_row_formats(file, "S"), (QStringList{highlighted, header, plain}));
    const char* columns = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for column in book.sheet_by_index(0).colinfo_map.values():
    print(column.width // 256, book.format_map[book.xf_list[column.xf_index].format_key].format_str))";
    EXPECT_EQ(run_python(columns, {file}).trimmed(), "20 @\n12 General");
}

TEST_F(SheetWriting, RefusesWhatTheFormatCannotHoldAndKeepsTheOldFile)
{
    const QString file = path("kept.xls");
    Rows largest(65'536);
    largest.back() = SheetRow(256, 1.0);
    write_workbook(file, {{"S", largest}});
    const struct {
        std::vector<NewSheet> sheets;
        const char* message;
    } cases[] = {
        {{{"S", Rows(65'537)}}, "65536行"},
        {{{"S", {SheetRow(257)}}}, "256列"},
        {{{"S", {{QString(32'768, 'x')}}}}, "32767个字符"},
        {{{"S", {{std::nan("")}}}}, "无效的数值"},
        {{{"a/b"}}, "表页名称"},
        {{{"a"}, {"A"}}, "表页名称"},
    };
    for (const auto& bad : cases)
        EXPECT_THAT(error_of([&] { write_workbook(file, bad.sheets); }), Holds(bad.message));
    EXPECT_EQ(Workbook(file).sheet(0).cell(65'535, 255), Value(1.0));
}

TEST_F(SheetWriting, ReplacesTheCaptionsAndNothingElse)
{
    const QString by_xlwt = sample("xlwt.xls");
    for (const QString& file : {through_libreoffice(by_xlwt, "xls"), by_xlwt}) {
        json expected = read_outside(file);
        expected[1]["rows"][0] = {"单据号", "备注", nullptr, nullptr, nullptr, nullptr, nullptr};
        const size_t stream_count = CompoundFile(read_bytes(file)).root().children.size();
        const QStringList other_formats = first_row_formats(file, "说明");

        replace_xls_captions(file, "数据", {{"单据号", CaptionStyle::highlighted}, {"备注"}});

        EXPECT_EQ(read_outside(file), expected);
        const QStringList formats = first_row_formats(file, "数据");
        EXPECT_EQ(formats.mid(0, 3), (QStringList{highlighted, header, plain}));
        EXPECT_EQ(formats.last(), plain);
        EXPECT_EQ(first_row_formats(file, "说明"), other_formats);
        EXPECT_EQ(CompoundFile(read_bytes(file)).root().children.size(), stream_count);
    }
    // LibreOffice itself marks a bold font by its weight alone.
    EXPECT_EQ(first_row_formats(through_libreoffice(by_xlwt, "xls"), "数据").first(),
              "700 0 220 1 1 1 1 1 1 (255, 204, 0)");
    EXPECT_THAT(error_of([&] { replace_xls_captions(by_xlwt, "无", {}); }), Holds("“无”"));
}

} // namespace
} // namespace teskar::test
