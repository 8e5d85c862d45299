/*
 * Checks that a generated Excel 95 workbook gives its traditional characters unchanged, and that
 * asking for sheet index 1 gives nothing.
 */
#include "base/files.h"
#include "support/outside_programs.h"
#include "support/scratch_folder.h"
#include "support/testing.h"
#include "templates/chosen_sheet.h"

namespace teskar::test {
namespace {

TEST(ChosenSheet, ReadsAnExcel95FileAsGbkWhenItsCodePageCannotHoldItsTexts)
{
    const ScratchFolder folder;
    const QString file = folder.path("undefined95.xls");
    run_python(read_bytes(source_path("tests/sheets/samples.py")), {file});
    const std::optional<Sheet> sheet = read_chosen_sheet(file, 0);
    ASSERT_TRUE(sheet);
    // The first character is in GBK but not in the smaller GB 2312.
    EXPECT_EQ(sheet->name(), "稅率");
    EXPECT_EQ(sheet->rows(), std::vector<SheetRow>{{"稅率"}});
    EXPECT_FALSE(read_chosen_sheet(file, 1));
}

} // namespace
} // namespace teskar::test
