/*
 * Checks reading, writing and changing .xls files in a scratch folder. The first test sends rows
 * through write_excel and back through read_excel; the second changes template captions with
 * modify_excel and lets xlrd read the cell formats.
 */
#include "base/files.h"
#include "output/legacy_workbooks.h"
#include "support/outside_programs.h"
#include "working_lines.h"

namespace teskar::test {
namespace {

TEST(LegacyWorkbooks, RowsComeBackWithWholeNumbersAsIntegers)
{
    const ScratchFolder folder;
    const QString file = folder.path("rows.xls");
    // A missing file gives an empty result, whereas a folder in place of a file throws, as the end
    // of the test shows.
    EXPECT_FALSE(read_excel(file));
    ASSERT_TRUE(write_excel(file, "表", {{3.0, 2.5, QString("3.0"), 1.26e-20}, {Value(), qint64(7)}}));

    // A .xls sheet has at most 256 columns, so this write must fail. The rows read next are still
    // those of the first write, which shows that the failure left the file alone.
    EXPECT_FALSE(write_excel(file, "表", {SheetRow(257, 1.0)}));
    const std::vector<SheetRow> rows = read_excel(file).value();
    ASSERT_EQ(rows.size(), 2u);
    // The quotes tell the text "3.0" from the number 3.0, which comes back as the integer 3. The
    // shorter second row is filled up with empty cells to the same width.
    EXPECT_EQ(row_text(rows[0]), "3|2.5|'3.0'|1e-20");
    EXPECT_EQ(row_text(rows[1]), "|7||");

    EXPECT_THROW(read_excel(file, 1), Error);
    EXPECT_THROW(read_excel(folder.root()), Error);
}

TEST(LegacyWorkbooks, OnlyTheFullTemplateGetsHighlightedCaptions)
{
    const ScratchFolder folder;
    const struct {
        const char *file, *sheet, *cells;
    } cases[] = {{full_template_name, "完整模板", "['数量', '数量 ', ''] ['内容', '', ''] [51, 64, 64] [1, 1, 0]\n"},
                 {simple_template_name, "简易模板", "['数量', '数量 ', ''] ['内容', '', ''] [64, 64, 64] [1, 1, 0]\n"}};
    for (const auto& c : cases) {
        EXPECT_FALSE(modify_excel(folder, c.file, {"数量"}));
        ASSERT_TRUE(write_excel(folder.path(c.file), c.sheet, {SheetRow(3, QString("旧")), {QString("内容")}}));
        // The template must be given by its bare name; the full path of the same existing file is
        // refused.
        EXPECT_FALSE(modify_excel(folder, folder.path(c.file), {"数量"}));

        // Two captions over three old ones leave the third cell empty, without a border, and the
        // second row untouched. In the full template the colour 51 goes to 数量 but not to the same
        // word with a trailing blank.
        EXPECT_TRUE(modify_excel(folder, c.file, {"数量", "数量 "}));
        EXPECT_EQ(run_python(R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
formats = [book.xf_list[cell.xf_index] for cell in sheet.row(0)]
print(sheet.row_values(0), sheet.row_values(1), [f.background.pattern_colour_index for f in formats],
      [f.border.left_line_style for f in formats]))",
                             {folder.path(c.file)}),
                  c.cells);
    }
}

} // namespace
} // namespace teskar::test
