/*
 * Feeds the two importers, read_hx_spbm for text parted by "~~" and read_bw_spbm for XML, with
 * files written to the fixture's folder and compares the goods library afterwards. The samples
 * vary the encoding, the form of the codes and the kind of file. Files that are refused must leave
 * the library as it was, which the last test checks once after all its cases.
 */
#include "base/gbk.h"
#include "base/text.h"
#include "codes/vendor_goods.h"
#include "library_fixture.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;
using VendorGoods = LibraryFixture;

// Three lines stand before the first record. The first of them tells the kind of list.
constexpr auto hangxin_header = "{商品编码}[分隔符]\"~~\"\r\n// 每行格式 :\r\n// 编码~~名称\r\n";

QString hangxin_record(const QString& name, const QString& code, const QString& flag = "否")
{
    // Gives exactly 17 fields, the fewest that the importer accepts. The code is the twelfth and
    // the flag the thirteenth.
    return fill("001~~{}~~~~~~13%~~25kg~~袋~~12.5~~~~~~~~{}~~{}~~~~免税~~1~~50.0\r\n", name, code, flag);
}

QString data_row(const QString& name, const QString& code_attributes)
{
    return fill(R"(<Row MC="{}" SL="0.09" GGXH="大" JLDW="个" DJ="2" {} SYYHBZ="0" SLLX="" YHZC="无"/>)", name,
                code_attributes);
}

TEST_F(VendorGoods, ReadsTheHangxinText)
{
    // The import replaces this row by name: 大米 comes back with id 2 and the new code.
    add("大米", "999");
    // Codes are trimmed and brought to nineteen digits: " 101010101" is filled up with zeros to
    // 1010101010000000000, and the 21 digits of 长码 are cut. The flag is compared as it stands, so
    // "是 " with its blank gives 0.
    const QString text = hangxin_header + hangxin_record("大米", " 101010101", "是") + "002~~分类~~\r\n" +
                         hangxin_record("无码", "") + hangxin_record("长码", "999999999999999999912", "是 ");
    EXPECT_EQ(read_hx_spbm(folder, folder.put("a.txt", encode_gbk(text))),
              "导入完成，共导入3条，跳过1条（少于17个字段）。\n如有重复，则替换。");
    EXPECT_THAT(library(all_columns), ElementsAre("2|大米|13%|25kg|袋|12.5|1010101010000000000|谷物|1|1|免税",
                                                  "3|无码|13%|25kg|袋|12.5|||0|1|免税",
                                                  "4|长码|13%|25kg|袋|12.5|9999999999999999999||0|1|免税"));
}

TEST_F(VendorGoods, ReadsTheHangxinTextThatAnEditorSavedAsUtf8)
{
    // Read as GBK, the last byte of 米 would swallow the "~" after it.
    const QByteArray unmarked = (hangxin_header + hangxin_record("大米", "101010101")).toUtf8();
    // Valid GBK as well: only its byte-order mark tells it apart.
    const QByteArray marked = "\xEF\xBB\xBF" + ("{商品编码}\n\n\n001~~苹果" + QString("~~").repeated(16)).toUtf8();
    // These two assertions guard the samples: if either failed, the imports below would no longer
    // test what tells the encodings apart.
    ASSERT_FALSE(decode_gbk(unmarked));
    ASSERT_TRUE(decode_gbk(marked));
    for (const QByteArray& bytes : {unmarked, marked}) {
        EXPECT_EQ(read_hx_spbm(folder, folder.put("a.txt", bytes)),
                  "导入完成，共导入1条，跳过0条（少于17个字段）。\n如有重复，则替换。");
    }
    EXPECT_THAT(library("spmc, spbm"), ElementsAre("大米|1010101010000000000", "苹果|"));

    // The mark promises UTF-8 but GBK bytes follow. Such a file is refused, not read as GBK after
    // all.
    const QByteArray marked_gbk = "\xEF\xBB\xBF" + encode_gbk(hangxin_header + hangxin_record("梨", "1"));
    EXPECT_THAT(error_of<Refusal>([&] { read_hx_spbm(folder, folder.put("a.txt", marked_gbk)); }),
                Holds("另存为ANSI（GBK）编码"));
}

// Records marked ZDYBZ 0 are passed over. 苹果 carries 0 and then 1 and is kept, so the first value
// does not decide. Text around a CDATA section is joined to "a&b", and elements that are missing
// leave empty columns.
TEST_F(VendorGoods, ReadsTheBaiwangElements)
{
    // In UTF-8, these names also pass for GBK.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?><business id="SPBM"><body>
        <BMXX><SPMC> 苹果 </SPMC><ZZSSL>9%</ZZSSL><GGXH/><JLDW>kg</JLDW><DJ>3.5</DJ><PID>1010101010000000000</PID>
          <SYYHBZ>1</SYYHBZ><SLBZ>2</SLBZ><ZZSTSGL>a<![CDATA[&]]>b</ZZSTSGL><ZDYBZ>0</ZDYBZ><ZDYBZ>1</ZDYBZ></BMXX>
        <BMXX><SPMC>not the user's</SPMC><ZDYBZ>0</ZDYBZ></BMXX>
        <BMXX><SPMC>bare</SPMC><ZDYBZ>1</ZDYBZ></BMXX></body></business>)";
    EXPECT_EQ(read_bw_spbm(folder, folder.put("a.xml", xml)), "读入完成");
    EXPECT_THAT(library(all_columns),
                ElementsAre("1|苹果|9%||kg|3.5|1010101010000000000|谷物|1|2|a&b", "2|bare|||||||||"));
}

TEST_F(VendorGoods, ReadsTheBaiwangAttributes)
{
    const QString xml = R"(<?xml version="1.0" encoding="GBK"?><Data TYPE="SPBIANMA"><SPXX>)" +
                        data_row(" 苹果 ", R"(SPFLBM="1" SPFLBMPID="1030101000000000000")") +
                        data_row("梨", R"(SPFLBM="101010101")") + "</SPXX></Data>";
    read_bw_spbm(folder, folder.put("a.xml", encode_gbk(xml)));
    // SPFLBMPID wins over SPFLBM where a row has both. SPFLBM alone is stored as written, so
    // 101010101 stays at nine digits and finds no short name.
    EXPECT_THAT(library(all_columns), ElementsAre("1|苹果|0.09|大|个|2|1030101000000000000|小麦粉|0||无",
                                                  "2|梨|0.09|大|个|2|101010101||0||无"));
}

TEST_F(VendorGoods, RefusesFilesOfAnotherKindWhole)
{
    // Left without its closing tags, so that a case can append a bad row or end the file too
    // early.
    const QString good_row = R"(<Data TYPE="SPBIANMA"><SPXX>)" + data_row("梨", R"(SPFLBM="1")");
    // Several cases put a good record before the bad one, to show that it is not stored either.
    // "2~~b" with fourteen more separators has 16 fields, one too few.
    const struct {
        decltype(&read_hx_spbm) read;
        QString text;
        const char* refusal;
    } cases[] = {
        {read_hx_spbm, "{客户编码}\n\n\n" + hangxin_record("a", ""), "您选择的是客户编码，请重新选择。"},
        {read_hx_spbm, hangxin_header + hangxin_record("a", "") + "b,c", "没有双波浪线的分隔符，导入失败。b,c"},
        {read_hx_spbm, hangxin_header, "导入失败，文件中没有商品记录。"},
        {read_hx_spbm, QString(hangxin_header) + "1~~a\r\n2~~b" + QString("~~").repeated(14) + "\r\n",
         "导入失败，文件中的2条记录都少于17个字段，没有导入任何商品。\n"
         "请确认选择的是航信导出的商品编码文件，且以ANSI（GBK）编码保存。"},
        {read_bw_spbm, R"(<business id="KHBM"/>)", "商品编码文件格式错误，你选择的可能是客户编码。"},
        {read_bw_spbm, R"(<Data TYPE="KEHUBIANMA"/>)", "错误，您选择的可能是客户编码。"},
        {read_bw_spbm, "<Kp/>", "文件格式错误。请选择正确的商品编码文件。"},
        {read_bw_spbm, good_row + data_row("桃", "") + "</SPXX></Data>", "文件格式错误。请选择正确的商品编码文件。"},
        {read_bw_spbm, R"(<business id="SPBM"/>)", "未读取到数据。"},
    };
    for (const auto& refused : cases) {
        const QString path = folder.put("list", encode_gbk(refused.text));
        EXPECT_EQ(error_of<Refusal>([&] { refused.read(folder, path); }), refused.refusal);
    }
    // The first file breaks off before its closing tags, the second has a row without a name.
    for (const QString& damaged : {good_row, good_row + R"(<Row SPFLBM="1"/></SPXX></Data>)"})
        EXPECT_THROW(read_bw_spbm(folder, folder.put("list", encode_gbk(damaged))), Error);
    EXPECT_THAT(library("id"), testing::IsEmpty());
}

} // namespace
} // namespace teskar::test
