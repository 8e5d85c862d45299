/*
 * Checks both directions of the customer workbook: sheets typed through a helper are read by
 * read_customer_workbook, and files from write_customer_workbook are read back by Python
 * libraries. The main concern is that long tax and account numbers keep their digits and that
 * unsuitable sheets are refused.
 */
#include "customers/customer_workbook.h"
#include "printed_customer.h"
#include "support/outside_programs.h"
#include "support/scratch_folder.h"
#include "support/testing.h"
#include "support/typed_workbook.h"

namespace teskar::test {
namespace {

TEST(CustomerWorkbook, ReadsEveryRowCleanedButInItsOwnLetterCase)
{
    const ScratchFolder folder;
    const QString path = typed_workbook(folder, R"([[' 购方名称', '购方税号', '购方地址电话', '购方银行账号', '邮箱'],
        ['甲\n公司 ', 110108123456789, '甲路\u30001号', '甲银行', 'a@x.cn'], [], ['乙', '91x']])");
    // The line break inside the name goes and the full-width blank becomes a plain one. The empty
    // row stays as an empty customer.
    EXPECT_EQ(read_customer_workbook(path),
              (std::vector<Customer>{{"甲公司", "110108123456789", "甲路 1号", "甲银行"}, {}, {"乙", "91x"}}));
}

TEST(CustomerWorkbook, ReadsLongNumbersWithTheDigitsThatWereTyped)
{
    const ScratchFolder folder;
    const QString path = typed_workbook(folder, R"([['购方名称', '购方税号', '购方地址电话', '购方银行账号'],
        ['甲', 9.131011512345679e+17, 1.0e+16, 6.222021234567890e+18], ['乙', 110108123456789, '', -1.0e+17]])",
                                        "typed.xlsx");
    // The shortest digits of the first are also what a spreadsheet program shows; the double holds 913101151234567936.
    EXPECT_EQ(read_customer_workbook(path),
              (std::vector<Customer>{{"甲", "913101151234568000", "10000000000000000", "6222021234567890000"},
                                     {"乙", "110108123456789", "", "-100000000000000000"}}));
}

TEST(CustomerWorkbook, RefusesOtherCaptionsAndAnEmptySheet)
{
    const ScratchFolder folder;
    // An extra column in front is refused, as is a missing fourth one. A fifth caption after the
    // four is allowed, as other tests show.
    for (const char* rows : {"[['编码', '购方名称', '购方税号', '购方地址电话', '购方银行账号']]",
                             "[['购方名称', '购方税号', '购方地址电话']]"}) {
        EXPECT_THAT(error_of<Refusal>([&] { read_customer_workbook(typed_workbook(folder, rows)); }),
                    Holds("是否正确：\n购方名称,购方税号,购方地址电话,购方银行账号\n温馨提示"));
    }
    EXPECT_THAT(error_of([&] { read_customer_workbook(typed_workbook(folder, "[]")); }), Holds("是空的"));
}

TEST(CustomerWorkbook, RefusesAFormulaWhoseResultTheFileDoesNotKeep)
{
    const ScratchFolder folder;
    // openpyxl writes formulas without working them out.
    const QString path = typed_workbook(folder, R"([['购方名称', '购方税号', '购方地址电话', '购方银行账号', '邮箱'],
        ['甲', '91x', '', '', '=1+1'], ['乙', '=A2&"1"']])",
                                        "typed.xlsx");
    // The formula under 邮箱 in row 2 does not matter. The one refused is in row 3, counted with the
    // caption row.
    EXPECT_THAT(error_of<Refusal>([&] { read_customer_workbook(path); }), Holds("“购方税号”列第3行是公式"));
}

TEST(CustomerWorkbook, WritesTheFormatOfItsExtensionWithEveryDigitAsText)
{
    const ScratchFolder folder;
    const std::vector<Customer> customers = {{"=甲", "011010812345678901", "", "0200049609200123456"}};
    write_customer_workbook(folder.path("k.xls"), customers);
    write_customer_workbook(folder.path("k.xlsx"), customers);

    const QString seen = run_python(R"(
import sys, xlrd, openpyxl
print(xlrd.open_workbook(sys.argv[1]).sheet_by_name('客户编码').row_values(1))
print([cell.value or '' for cell in openpyxl.load_workbook(sys.argv[2], data_only=True)['客户编码'][2]]))",
                                    {folder.path("k.xls"), folder.path("k.xlsx")});
    // One line for each format. "=甲" must return as text: as a formula without a stored result it
    // would print as ''.
    EXPECT_EQ(seen, QString("['=甲', '011010812345678901', '', '0200049609200123456']\n").repeated(2));
}

} // namespace
} // namespace teskar::test
