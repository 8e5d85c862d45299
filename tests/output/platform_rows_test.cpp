/*
 * Tests the rows for two platform workbooks, the item list and the batch import, and the splitting
 * of buyer details that feeds the batch. No workbook is written: item() and batch() return the
 * cells, and columns() turns a range of them into text under the letters of the sheet. A batch has
 * one invoice row for each document and one detail row for each line. Most tables run one line
 * through both workbooks, because these treat discounts, rates and policies differently.
 */
#include "output/buyer_details.h"
#include "output/platform_rows.h"
#include "working_lines.h"

namespace teskar::test {
namespace {

/// The cells from column `first` to column `last`.
QString columns(const SheetRow& row, char first, char last)
{
    // Both ends are included, so the same letter twice gives one cell. The arithmetic works for
    // the single letters A to Z.
    return row_text({row.begin() + (first - 'A'), row.begin() + (last - 'A' + 1)});
}

SheetRow item(const MainRow& line, const Config& config = {})
{
    return item_list_rows({&line, 1}, Settings(config)).front();
}

// A config passed by a test replaces this default as a whole, so its kplx is lost unless the test
// sets it again.
BatchRows batch(const std::vector<MainRow>& lines, const Config& config = {.kplx = InvoiceType::platform_ordinary})
{
    return batch_rows(lines, Settings(config), stamp);
}

TEST(PlatformRows, ShowTheFiguresOfThePriceType)
{
    const MainRow discounted = pens("1", [](MainRow& line) {
        line.dj = 0.12345678901225_d;
        line.zk = 10;
        line.hszk = 11.3_d;
    });
    // The price type picks 113 with 11.3 or 100 with 10. A price is shown with at most 13
    // decimals, and the final 5 of 0.12345678901225 does not round up. Quantity and price appear
    // together or not at all: a zero in either empties both. Without a discount the item list
    // leaves the cell empty, while the batch writes 0.
    const struct {
        MainRow line;
        Config config;
        const char *item, *detail;
    } cases[] = {
        {pens(), {}, "2|56.5|113|0.13|", "2|56.5|113|0.13|0"},
        {discounted, {}, "2|56.5|113|0.13|11.3", "2|56.5|113|0.13|11.3"},
        {discounted,
         {.djlx = PriceType::tax_exclusive},
         "2|0.1234567890122|100|0.13|10",
         "2|0.1234567890122|100|0.13|10"},
        {pens(), {.keep_djsl = false}, "||113|0.13|", "||113|0.13|0"},
        {pens_with(&MainRow::sl, 0), {}, "||113|0.13|", "||113|0.13|0"},
        {pens_with(&MainRow::hsdj, 0), {}, "||113|0.13|", "||113|0.13|0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(columns(item(c.line, c.config), 'E', 'I'), c.item);
        EXPECT_EQ(columns(batch({c.line}, c.config).detail_data.front(), 'F', 'J'), c.detail);
    }
}

TEST(PlatformRows, TheTwoWorkbooksNamePoliciesDifferently)
{
    // For 不征税 and 免税 the item list sets the rate to 0, while the batch keeps the rate of the line.
    // In the batch the rates 0.03, 0.05 and 0.01 mean 简易征收 even over a given policy, so 免税 at 0.03
    // is replaced. The item list names it for 0.01 but not for 0.05.
    const struct {
        Decimal slv;
        const char *yhzcsm, *item, *detail;
    } cases[] = {
        {0.13_d, "即征即退", "0.13||", "0.13|0|'否'|"},
        {0.13_d, "不征税", "0||'不征税'", "0.13|0|'是'|'不征税'"},
        {0.03_d, "免税", "0||'免税'", "0.03|0|'是'|'简易征收'"},
        {0.05_d, "", "0.05||", "0.05|0|'是'|'简易征收'"},
        {0.01_d, "", "0.01||'简易征收'", "0.01|0|'是'|'简易征收'"},
        {0.015_d, "", "0.015||'按5%简易征收减按1.5%计证'", "0.015|0|'是'|'按5%简易征收减按1.5%计证'"},
    };
    for (const auto& c : cases) {
        MainRow line = pens_with(&MainRow::slv, c.slv);
        line.yhzcsm = c.yhzcsm;
        EXPECT_EQ(columns(item(line), 'H', 'J'), c.item);
        EXPECT_EQ(columns(batch({line}).detail_data.front(), 'I', 'L'), c.detail);
    }
}

TEST(PlatformRows, AnInvoiceTakesItsBuyerFromItsLastLine)
{
    const MainRow last = pens("1", [](MainRow& line) {
        line.gfmc = "乙公司";
        line.gfsh = "91xyz";
        line.gfdzdh = "路1号 13800138000";
        line.gfyhzh = "某行 6222";
        line.bz = "备注";
        line.email = "a@example.com";
    });
    const auto invoice = [&](const Config& config) {
        // Both lines belong to document 1, so there is a single invoice row. Its buyer comes from
        // the second line, unlike in the import XML, where the first line decides.
        return row_text(batch({pens(), last}, config).invoice_data.at(0));
    };
    EXPECT_EQ(invoice({.kplx = InvoiceType::platform_special, .djlx = PriceType::tax_exclusive}),
              "'2401020304050000001'|'增值税专用发票'||'否'|'否'|'乙公司'||'91xyz'|'路1号'|'13800138000'|'某行'|'6222'|"
              "'备注'|'是'||||'a@example.com'||||||");
    EXPECT_EQ(
        invoice({.kplx = InvoiceType::platform_purchase}),
        "'2401020304050000001'|'普通发票'|'农产品收购'|'是'|'是'|'乙公司'|'居民身份证'|'91xyz'|'路1号'|'13800138000'|"
        "'某行'|'6222'|'备注'|||||'a@example.com'||||||");
}

TEST(PlatformRows, TellNaturalPersonsByIdentityNumberOrShortName)
{
    using enum InvoiceType;
    // The two identity numbers differ in the last character, and only the one with X fits the
    // check digit. A valid number decides even for a long name. A number that is present but
    // invalid rules out the test by name, which otherwise accepts up to five characters on
    // ordinary invoices. The fifth one here takes two UTF-16 units but counts once.
    const struct {
        const char *gfmc, *gfsh;
        InvoiceType kplx;
        const char* flag;
    } cases[] = {
        {"某某某某某公司", "11010519491231002X", platform_special, "'是'"},
        {"张三", "110105194912310021", platform_ordinary, "'否'"},
        {"一二三四𠮷", "", platform_ordinary, "'是'"},
        {"一二三四五六", "", platform_ordinary, "'否'"},
        {"张三", "", platform_special, "'否'"},
    };
    for (const auto& c : cases) {
        MainRow line = pens_with(&MainRow::gfmc, c.gfmc);
        line.gfsh = c.gfsh;
        EXPECT_EQ(columns(batch({line}, {.kplx = c.kplx}).invoice_data.front(), 'E', 'E'), c.flag) << c.gfmc;
    }
}

TEST(PlatformRows, OnlyASmallScaleTaxpayerGivesAReasonForThreePercent)
{
    // Document 1 has a 3% line followed by a 13% line, so one such line anywhere in it is enough.
    // Document 2 has none and stays without a reason.
    const std::vector lines{pens_with(&MainRow::slv, 0.03_d), pens("1"), pens("2")};
    const BatchRows small = batch(lines, {.qylx = TaxpayerType::small_scale});
    EXPECT_THAT(columns(small.invoice_data.at(0), 'X', 'X'), Holds("放弃享受减按1%征收率"));
    EXPECT_EQ(columns(small.invoice_data.at(1), 'X', 'X'), "");
    EXPECT_EQ(columns(batch(lines).invoice_data.at(0), 'X', 'X'), "");
}

TEST(BuyerDetails, SplitOffTheTelephone)
{
    // A mobile number is split off even without a blank before it; other numbers need the blank.
    // Text after the last blank stays in the address if it is no number, as with 二楼. A number with
    // nothing before it is kept as the address, so the first part is empty only for empty input.
    const std::pair<const char*, const char*> cases[] = {
        {"中山路1号13800138000", "中山路1号|13800138000"},
        {"中山路 010-12345678转12", "中山路|010-12345678转12"},
        {"中山路 0755—8765432", "中山路|0755—8765432"},
        {"中山路 4001234567", "中山路|4001234567"},
        {"中山路 二楼 110", "中山路 二楼|110"},
        {"中山路 二楼", "中山路 二楼|"},
        {"中山路110 ", "中山路110 |"},
        {"13800138000", "13800138000|"},
        {"", "|"},
    };
    for (const auto& [text, parts] : cases) {
        const auto [gfdz, gfdh] = split_address(text);
        EXPECT_EQ(gfdz + '|' + gfdh, parts);
    }
}

TEST(BuyerDetails, SplitOffTheAccount)
{
    // Blanks and tabs disappear from both parts. Digit groups at the end are joined into the
    // account, so 6222 0000-1 and 2 give 62220000-12, while the 2 inside the branch name stays
    // with the bank. With AB12C at the end, the bank is just the text before the first blank.
    // Unlike a lone telephone number, digits alone count as the account.
    const std::pair<const char*, const char*> cases[] = {
        {"工行 第2支行 6222 0000-1\t2", "工行第2支行|62220000-12"},
        {"工行 支行 AB12C", "工行|支行AB12C"},
        {"6222 0000", "|62220000"},
        {"工行", "工行|"},
        {"", "|"},
    };
    for (const auto& [text, parts] : cases) {
        const auto [gfyh, gfzh] = split_bank(text);
        EXPECT_EQ(gfyh + '|' + gfzh, parts);
    }
}

} // namespace
} // namespace teskar::test
