/*
 * Holds the paper and the electronic import XML against expected bytes, element texts and error
 * messages. Sample lines go through paper() or electronic(), which add settings and a fixed stamp,
 * and the generated file comes back in memory. The layout tests compare whole files with bytes
 * encoded by Python and have xmllint parse the result, so the expectation does not rest on the
 * program's own encoder. The table tests feed the same lines to both generators and compare chosen
 * elements through texts(), which shows where the two formats differ. The purchase test builds its
 * run with start_xml_run instead, because its result depends on a file in the folder.
 */
#include "base/gbk.h"
#include "output/electronic_xml.h"
#include "output/paper_xml.h"
#include "support/outside_programs.h"
#include "working_lines.h"

namespace teskar::test {
namespace {

// The fixed stamp makes the long document numbers predictable: 240102030405 is followed by the
// number padded to seven digits, so document 12 becomes 2401020304050000012. The seller's number
// is given in lower case, and the electronic file must carry it as 91ABC.
XmlRun run_of(const Config& config = {})
{
    return {Settings(config, {"销方公司", "91abc", "销方地址", "销方银行"}, "12345"), stamp};
}

ImportFile paper(const std::vector<MainRow>& lines, const Config& config = {})
{
    return gen_single_xml(lines, run_of(config));
}

ElectronicRequest electronic(const std::vector<MainRow>& lines, const Config& config = {})
{
    // The last argument ends the text that the fingerprint test hashes, so changing it here breaks
    // that test.
    return gen_single_dz_xml(lines, run_of(config), "abcdefghijklmno");
}

/// For each name, the texts of all such elements joined by ","; the names' results joined by "|".
QString texts(const ImportFile& file, const QStringList& names)
{
    QStringList results;
    for (const QString& name : names) {
        QStringList found;
        // The dot does not match a line break and the match is greedy, so this finds elements that
        // open and close on one line, one per line. A remark with a line break in it would not be
        // found.
        for (auto matches = regex(fill("<{0}>(.*)</{0}>", name)).globalMatch(*decode_gbk(file.bytes));
             matches.hasNext();)
            found << matches.next().captured(1);
        // An element that is missing gives "(none)", while one that is present but empty gives an
        // empty text. Two empty elements therefore show as ",".
        results << (found.isEmpty() ? "(none)" : found.join(','));
    }
    return results.join('|');
}

/// The bytes of a file that is written here with a blank for each tab of the indent, encoded by Python.
QByteArray expected_bytes(const char* text)
{
    // Leading blanks become tabs one for one and each line end becomes CRLF, including the one
    // inside the remark. Blanks within a line stay, such as the single one in the Fhr element.
    const QString script = R"(import re, sys
text = re.sub(r'(?m)^ +', lambda blanks: '\t' * len(blanks[0]), sys.stdin.buffer.read().decode())
print(text.replace('\n', '\r\n').encode('gbk').hex()))";
    // The GBK bytes travel as hex digits, so reading the script's output as text cannot alter
    // them.
    return QByteArray::fromHex(run_python(script, {}, text).toLatin1());
}

MainRow awkward_line()
{
    // Each value tests one rule of writing: a slash that a file name cannot hold, characters that
    // XML must escape, a line break inside a remark, and a buyer number in lower case.
    return pens("12", [](MainRow& line) {
        line.gfmc = "甲/乙&丙→";
        line.gfsh = "91xyz";
        line.gfdzdh = "购方地址";
        line.gfyhzh = "购方银行";
        line.email = "a@example.com";
        line.bz = "<\"一\">'\n二";
        line.spmc = "钢笔";
        line.syyhzcbz = "1";
        line.lslbz = "3";
        line.yhzcsm = "政策";
        // The tax on the discount is the difference of the two figures, 11.30 - 10.00 = 1.30,
        // which the discount row carries as -1.30.
        line.zk = 10;
        line.hszk = 11.3_d;
    });
}

// The electronic layout shows both names, in KPR and SKR; the paper layout has an element for the
// second one alone.
const Config with_names{.kprj = Software::baiwang, .kpr_list = {{"张三"}}, .skr_list = {{"李四"}}};

TEST(PaperXml, IsLaidOutByteForByte)
{
    const ImportFile file = paper({awkward_line()}, with_names);
    // The file name drops the slash but keeps the ampersand as it is, whereas the Gfmc element
    // keeps the slash and escapes the ampersand.
    EXPECT_EQ(file.name, "2401020304050000012-甲乙&丙→.xml");
    // One line with a discount becomes two rows: the goods at 100.00 and a second row at -10.00
    // with specification, unit, quantity and price left empty. Zsl still says 1, as it is one
    // document. The apostrophe stays unescaped.
    EXPECT_EQ(file.bytes, expected_bytes(R"(<?xml version="1.0" encoding="GBK"?>
 <Kp>
  <Version>2.0</Version>
  <Fpxx>
   <Zsl>1</Zsl>
   <Fpsj>
    <Fp>
     <Djh>2401020304050000012</Djh>
     <Gfmc>甲/乙&amp;丙→</Gfmc>
     <Gfsh>91xyz</Gfsh>
     <Gfdzdh>购方地址</Gfdzdh>
     <Gfyhzh>购方银行</Gfyhzh>
     <Bz>&lt;&quot;一&quot;&gt;'
二</Bz>
     <Fhr> </Fhr>
     <Skr>李四</Skr>
     <Spbmbbh>50.0</Spbmbbh>
     <Hsbz>0</Hsbz>
     <Slsm_3></Slsm_3>
     <Sgbz>0</Sgbz>
     <Spxx>
      <Sph>
       <Xh>1</Xh>
       <Qyspbm></Qyspbm>
       <Spmc>钢笔</Spmc>
       <Ggxh>0.5mm</Ggxh>
       <Jldw>支</Jldw>
       <Spbm>1060401020000000000</Spbm>
       <Syyhzcbz>1</Syyhzcbz>
       <Lslbz>3</Lslbz>
       <Yhzcsm>政策</Yhzcsm>
       <Sl>2</Sl>
       <Dj>50</Dj>
       <Je>100.00</Je>
       <Slv>0.13</Slv>
       <Se>13.00</Se>
       <Kce></Kce>
      </Sph>
      <Sph>
       <Xh>2</Xh>
       <Qyspbm></Qyspbm>
       <Spmc>钢笔</Spmc>
       <Ggxh></Ggxh>
       <Jldw></Jldw>
       <Spbm>1060401020000000000</Spbm>
       <Syyhzcbz>1</Syyhzcbz>
       <Lslbz>3</Lslbz>
       <Yhzcsm>政策</Yhzcsm>
       <Sl></Sl>
       <Dj></Dj>
       <Je>-10.00</Je>
       <Slv>0.13</Slv>
       <Se>-1.30</Se>
       <Kce></Kce>
      </Sph>
     </Spxx>
    </Fp>
   </Fpsj>
  </Fpxx>
 </Kp>
<!--本文件由Teskar自动生成，想保持更新，请加QQ12345。-->)"));
    // Matching bytes prove the layout; parsing them from standard input also proves that the file
    // is well-formed under the encoding it declares.
    EXPECT_NO_THROW(run_program("xmllint", {"--noout", "-"}, file.bytes));
}

TEST(ElectronicXml, IsLaidOutByteForByte)
{
    const auto [file, record] = electronic({awkward_line()}, with_names);
    EXPECT_EQ(file.name, "2401020304050000012-甲乙&丙→.xml");
    // Unlike the paper file, this one writes both tax numbers in upper case and carries totals
    // after the discount: 100.00 - 10.00 = 90.00, 13.00 - 1.30 = 11.70, together 101.70. FPHXZ is
    // 2 on the goods row that has a discount and 1 on the discount row itself.
    EXPECT_EQ(file.bytes, expected_bytes(R"(<?xml version="1.0" encoding="gbk"?>
 <business comment="发票开具" id="FPKJ">
  <REQUEST_COMMON_FPKJ class="REQUEST_COMMON_FPKJ">
   <COMMON_FPKJ_FPT class="COMMON_FPKJ_FPT">
    <FPQQLSH>2401020304050000012</FPQQLSH>
    <KPLX>0</KPLX>
    <BMB_BBH>50.0</BMB_BBH>
    <XSF_NSRSBH>91ABC</XSF_NSRSBH>
    <XSF_MC>销方公司</XSF_MC>
    <XSF_DZDH>销方地址</XSF_DZDH>
    <XSF_YHZH>销方银行</XSF_YHZH>
    <GMF_NSRSBH>91XYZ</GMF_NSRSBH>
    <GMF_MC>甲/乙&amp;丙→</GMF_MC>
    <GMF_DZDH>购方地址</GMF_DZDH>
    <GMF_YHZH>购方银行</GMF_YHZH>
    <KPR>张三</KPR>
    <SKR>李四</SKR>
    <FHR> </FHR>
    <YFP_DM></YFP_DM>
    <YFP_HM></YFP_HM>
    <JSHJ>101.70</JSHJ>
    <HJJE>90.00</HJJE>
    <HJSE>11.70</HJSE>
    <HSBZ>0</HSBZ>
    <SLSM_3></SLSM_3>
    <BZ>&lt;&quot;一&quot;&gt;'
二</BZ>
   </COMMON_FPKJ_FPT>
   <COMMON_FPKJ_XMXXS class="COMMON_FPKJ_XMXX" size="2">
    <COMMON_FPKJ_XMXX>
     <FPHXZ>2</FPHXZ>
     <SPBM>1060401020000000000</SPBM>
     <ZXBM></ZXBM>
     <YHZCBS>1</YHZCBS>
     <LSLBS>3</LSLBS>
     <ZZSTSGL>政策</ZZSTSGL>
     <XMMC>钢笔</XMMC>
     <GGXH>0.5mm</GGXH>
     <DW>支</DW>
     <XMSL>2</XMSL>
     <XMDJ>50</XMDJ>
     <XMJE>100.00</XMJE>
     <SL>0.13</SL>
     <SE>13.00</SE>
     <KCE></KCE>
    </COMMON_FPKJ_XMXX>
    <COMMON_FPKJ_XMXX>
     <FPHXZ>1</FPHXZ>
     <SPBM>1060401020000000000</SPBM>
     <ZXBM></ZXBM>
     <YHZCBS>1</YHZCBS>
     <LSLBS>3</LSLBS>
     <ZZSTSGL>政策</ZZSTSGL>
     <XMMC>钢笔</XMMC>
     <GGXH></GGXH>
     <DW></DW>
     <XMSL></XMSL>
     <XMDJ></XMDJ>
     <XMJE>-10.00</XMJE>
     <SL>0.13</SL>
     <SE>-1.30</SE>
     <KCE></KCE>
    </COMMON_FPKJ_XMXX>
   </COMMON_FPKJ_XMXXS>
  </REQUEST_COMMON_FPKJ>
 </business>
<!--本文件由Teskar自动生成，想保持更新，请加QQ12345。-->)"));
    EXPECT_NO_THROW(run_program("xmllint", {"--noout", "-"}, file.bytes));
}

TEST(ElectronicXml, FingerprintsTheValuesNotTheFile)
{
    const RequestRecord record = electronic({pens_with(&MainRow::gfmc, "甲,&")}).record;
    // The hash covers the plain values joined by commas, so the ampersand is not escaped and a
    // comma within a name is not quoted. The empty place after the buyer's name is the missing
    // buyer number.
    const QByteArray joined = "2401020304050000001,甲,&,,销方公司,91ABC,100.00,13.00,abcdefghijklmno";
    // The md5sum program prints the 32 digits of the digest followed by a file name, which is cut
    // off here.
    EXPECT_EQ(record.hash, run_program("md5sum", {}, joined).left(32));
}

TEST(ImportXml, WriteNoTextWithoutACharacterThatGbkLacks)
{
    const Config ukey{.kprj = Software::ukey};
    // The four texts cover an emoji, a rare ideograph beyond the basic plane, the euro sign and,
    // written as its three UTF-8 bytes, the private-use character U+E000. Each must stop both
    // generators with an error, not turn into a substitute.
    for (const auto& [field, text] :
         {std::pair(&MainRow::gfmc, "北京😀科技"), std::pair(&MainRow::spmc, "螺丝𠀀钉"),
          std::pair(&MainRow::bz, "合同€123"), std::pair(&MainRow::ggxh, "M6\xEE\x80\x80")}) {
        const std::vector lines{pens_with(field, QString::fromUtf8(text))};
        EXPECT_THAT(error_of([&] { paper(lines, ukey); }), Holds("中有GBK编码没有的字符“"));
        EXPECT_THAT(error_of([&] { electronic(lines, ukey); }), Holds("中有GBK编码没有的字符“"));
    }
    // The emoji takes two UTF-16 units in a QString, yet it must be reported as one character with
    // its full code point.
    EXPECT_EQ(error_of([&] { electronic({pens_with(&MainRow::ggxh, "M6😀")}); }),
              "导入文件的GGXH中有GBK编码没有的字符“😀”（U+1F600）。");
}

TEST(ElectronicXml, CarriesAVersionOnlyForUkey)
{
    // The closing bracket belongs to both searched texts: it proves that the version follows the
    // id for ukey and that nothing follows it for hangxin.
    EXPECT_TRUE(electronic({pens()}, {.kprj = Software::ukey}).file.bytes.contains(R"(id="FPKJ" version="2.0">)"));
    EXPECT_TRUE(electronic({pens()}, {.kprj = Software::hangxin}).file.bytes.contains(R"(id="FPKJ">)"));
}

TEST(ImportXml, WritesQuantityAndPriceInPlainNotation)
{
    // No exponent may appear, so 8.0E+2 is written as 800. The paper file keeps the decimals of a
    // quantity, while the electronic one writes fractions with six: 0.125 becomes 0.125000. There
    // 1E-7 rounds to zero, and a quantity that is zero or negative empties the price as well.
    const struct {
        Decimal sl, dj;
        const char *paper, *electronic;
    } cases[] = {
        {3.0_d, 8.850000000000000000_d, "3|8.850000000000000000", "3|8.850000000000000000"},
        {0.125_d, 8.0E+2_d, "0.125|800", "0.125000|800"},
        {0.3333333_d, 1.50E-7_d, "0.3333333|0.000000150", "0.333333|0.000000150"},
        {1E-7_d, 5, "0.0000001|5", "|"},
        {0, 5, "|", "|"},
        {-2, 5, "|", "|"},
    };
    for (const auto& c : cases) {
        MainRow line = pens_with(&MainRow::sl, c.sl);
        line.dj = c.dj;
        EXPECT_EQ(texts(paper({line}), {"Sl", "Dj"}), c.paper);
        EXPECT_EQ(texts(electronic({line}).file, {"XMSL", "XMDJ"}), c.electronic);
    }
    EXPECT_EQ(texts(paper({pens()}, {.keep_djsl = false}), {"Sl", "Dj"}), "|");
    EXPECT_EQ(texts(electronic({pens()}, {.keep_djsl = false}).file, {"XMSL", "XMDJ"}), "|");
}

TEST(ImportXml, RoundsDiscountsAsTheSoftwareAndThePriceTypeWant)
{
    using enum Software;
    using enum PriceType;
    // In the first case the paper file for hangxin keeps 10.005 unrounded, so the tax is 11.31 -
    // 10.005 = 1.305, rounded to 1.31. The others round the discount first: 11.31 - 10.01 = 1.30.
    // With tax-exclusive prices the tax comes from the rate, 10.5 * 0.13 = 1.365, rounded to 1.37.
    // A tax that rounds to zero loses its minus sign.
    const struct {
        Software kprj;
        PriceType djlx;
        Decimal zk, hszk;
        const char *paper, *electronic;
    } cases[] = {
        {hangxin, tax_inclusive, 10.005_d, 11.31_d, "100,-10.005|13.00,-1.31", "100.00,-10.01|13.00,-1.30"},
        {ukey, tax_inclusive, 10.005_d, 11.31_d, "100.00,-10.01|13.00,-1.30", "100.00,-10.01|13.00,-1.30"},
        {hangxin, tax_exclusive, 10.5_d, 0, "100,-10.5|13.00,-1.37", "100.00,-10.50|13.00,-1.37"},
        {baiwang, tax_exclusive, -10, 0, "100.00,10.00|13.00,1.30", "100.00,10.00|13.00,1.30"},
        {baiwang, tax_exclusive, 0.01_d, 0, "100.00,-0.01|13.00,0.00", "100.00,-0.01|13.00,0.00"},
    };
    for (const auto& c : cases) {
        MainRow line = pens_with(&MainRow::zk, c.zk);
        line.hszk = c.hszk;
        const Config config{.kprj = c.kprj, .djlx = c.djlx};
        EXPECT_EQ(texts(paper({line}, config), {"Je", "Se"}), c.paper);
        EXPECT_EQ(texts(electronic({line}, config).file, {"XMJE", "SE"}), c.electronic);
    }
}

TEST(ImportXml, FlagsSpecialLeviesAndTakesTheBuyerFromTheFirstLine)
{
    // This line has both the 1.5% rate and a deduction, to show which one decides the flag: the
    // deduction wins and the flag is 2, not 1.
    MainRow both = pens_with(&MainRow::slv, 0.015_d);
    both.kce = 100;
    // The second line alone can set the flag for the whole invoice, but its buyer is ignored. A
    // negative deduction sets no flag; the paper file then leaves Kce empty, while the electronic
    // file writes -5.00.
    const struct {
        MainRow second;
        const char *paper, *electronic;
    } cases[] = {
        {pens_with(&MainRow::gfmc, "乙公司"), "甲公司|0||,", "甲公司|0||,"},
        {pens_with(&MainRow::slv, 0.03_d), "甲公司|0|3|,", "甲公司|0|3|,"},
        {pens_with(&MainRow::slv, 0.015_d), "甲公司|1||,", "甲公司|1||,"},
        {both, "甲公司|2||,100.00", "甲公司|2||,100.00"},
        {pens_with(&MainRow::kce, -5), "甲公司|0||,", "甲公司|0||,-5.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts(paper({pens(), c.second}), {"Gfmc", "Hsbz", "Slsm_3", "Kce"}), c.paper);
        EXPECT_EQ(texts(electronic({pens(), c.second}).file, {"GMF_MC", "HSBZ", "SLSM_3", "KCE"}), c.electronic);
    }
}

TEST(ImportXml, PurchaseInvoicesPayTheBuyerUnlessTheMarkerFileExists)
{
    const ScratchFolder folder;
    const std::vector lines{pens()};
    const auto payee_and_flag = [&](Software kprj) {
        // The run is built anew for each call, so a marker file put into the folder between two
        // calls takes effect.
        const auto run = [&](InvoiceType kplx) {
            return start_xml_run(folder, Settings({.kprj = kprj, .kplx = kplx, .skr_list = {{"李四"}}}),
                                 FakeClock().now());
        };
        return texts(gen_single_xml(lines, run(InvoiceType::paper_purchase)), {"Skr", "Sgbz"}) + ' ' +
               texts(gen_single_dz_xml(lines, run(InvoiceType::electronic_purchase), {}).file, {"SKR", "SGBZ"});
    };
    EXPECT_EQ(payee_and_flag(Software::hangxin), "甲公司|(none) 甲公司|1");
    EXPECT_EQ(payee_and_flag(Software::baiwang), "甲公司|02 甲公司|02");
    // The marker's presence is enough, as its content is empty. It changes the payee from the
    // buyer to the configured name and leaves the purchase flag at 02.
    folder.put("关闭收购票收款人.txt", {});
    EXPECT_EQ(payee_and_flag(Software::baiwang), "李四|02 李四|02");
}

} // namespace
} // namespace teskar::test
