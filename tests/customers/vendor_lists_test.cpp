/*
 * Feeds small customer files to read_hx_khbm, which takes text with "~~" between fields, and to
 * read_bw_khbm, which takes XML. Each test encodes its text to bytes, puts them into a scratch
 * folder and compares the customers read, or the message of the error thrown. One test goes on to
 * store the customers in a database, since a blank email matters only once it meets a stored one.
 */
#include "base/gbk.h"
#include "customers/customer_library.h"
#include "customers/vendor_lists.h"
#include "printed_customer.h"
#include "storage/database.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

using Customers = std::vector<Customer>;

const QString wrong_kind = "文件格式错误，请选择正确的客户编码文件。";
const QString hangxin_header = "{客户编码}[分隔符]\"~~\"\r\n// 每行格式 :\r\n// 编码~~名称~~简码~~税号\r\n";

QString baiwang(const QString& encoding, const QString& body)
{
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<Data TYPE=\"KEHUBIANMA\">" + body + "</Data>";
}

// The empty attributes have to be there, as a row without YJDZ is refused.
QString row(const QString& name)
{
    return "<Row MC=\"" + name + "\" NSRSBH=\"\" DZ=\"\" YHZH=\"\" YJDZ=\"\"/>";
}

TEST(HangxinCustomers, ReadsWholeRecordsAndPassesOverTheRest)
{
    const ScratchFolder folder;
    const QByteArray bytes = encode_gbk(hangxin_header + "1~~自动保存~~~~~~~~~~\r\n"
                                                         "2~~ 甲\t公司~~JGS~~91x~~甲路1号~~甲银行 1~~A@b.cn~~备注\r"
                                                         "3~~缺邮箱~~~~1~~2~~3\n"
                                                         "4~~乙") +
                             '\xff' + encode_gbk("公司~~~~~~~~~~\r\n");
    const HangxinCustomers read = read_hx_khbm(folder.put("k.txt", bytes));
    EXPECT_EQ(read.customers, (Customers{{"甲公司", "91X", "甲路1号", "甲银行 1", "A@b.cn"}}));
    EXPECT_EQ(read.report(), "导入成功，共导入1条，跳过1条（少于7个字段）。\n"
                             "另有1条记录的编码无法读取，没有导入：第7行（不是有效的GBK编码）。\n如有重复，则替换。");
}

TEST(VendorCustomers, AnEmptyEmailFieldKeepsTheAddressOnRecord)
{
    const ScratchFolder folder;
    Database db = folder.open();
    const std::vector<Customer> lists[] = {
        read_hx_khbm(folder.put("k.txt", encode_gbk(hangxin_header + "1~~甲~~~~1~~路~~行~~ \r\n"))).customers,
        read_bw_khbm(folder.put("k.xml", encode_gbk(baiwang("GBK", "<KHXX>" + row("甲") + "</KHXX>"))))};
    for (const auto& customers : lists) {
        // Puts the address on record afresh for each list; the list read then replaces the
        // customer of the same name.
        store_customers(db, {{"甲", "", "", "", "a@x.cn"}});
        store_customers(db, customers);
        EXPECT_EQ(folder.rows("SELECT gfmc, email FROM khbm"), QStringList("甲|a@x.cn"));
    }
}

TEST(HangxinCustomers, RefusesOtherFiles)
{
    const ScratchFolder folder;
    const QString no_separator = "没有双波浪线的分隔符，导入失败。";
    const struct {
        QString text, refusal;
    } cases[] = {
        {"", wrong_kind},
        {"{商品编码}\n\n\n", wrong_kind},
        {"客户编码\n\n\n", wrong_kind},
        {hangxin_header + "1~~甲~~~~~~~~~~\r\n\r\n", no_separator},
        {hangxin_header + "1,甲,,,,,", no_separator},
        {hangxin_header, "导入失败，文件中没有客户记录。"},
        {hangxin_header + "1~~自动保存~~~~~~~~~~\r\n", "导入失败，文件中没有客户记录。"},
        {hangxin_header + QString("1~~甲~~~~91~~路~~行\r\n").repeated(20),
         "导入失败，文件中的20条记录都少于7个字段，没有导入任何客户。\n"
         "请确认选择的是航信导出的客户编码文件，且以ANSI（GBK）编码保存。"},
    };
    for (const auto& one : cases)
        EXPECT_EQ(error_of<Refusal>([&] { read_hx_khbm(folder.put("k.txt", encode_gbk(one.text))); }), one.refusal)
            << one.text;
}

TEST(BaiwangCustomers, ReadsTheLastGroupAtAnyDepth)
{
    const ScratchFolder folder;
    // Only the rows inside the last KHXX count, whether nested deeper or not. Attributes may come
    // in any order, and an unknown one such as BM is passed over.
    const QString body = "<KHXX>" + row("旧") + "</KHXX><a><KHXX><b>" +
                         R"(<Row YJDZ="A@b.cn" MC=" 甲&amp;乙 " NSRSBH="91x" DZ="甲路" YHZH="甲银行" BM="1"/>)" +
                         "</b>" + row("丙") + "</KHXX></a>" + row("组外");
    EXPECT_EQ(read_bw_khbm(folder.put("k.xml", encode_gbk(baiwang("GBK", body)))),
              (Customers{{"甲&乙", "91X", "甲路", "甲银行", "A@b.cn"}, {"丙", "", "", "", std::nullopt}}));
}

TEST(BaiwangCustomers, TellsTheEncodingEvenOfUtf8ThatPassesForGbk)
{
    const ScratchFolder folder;
    // In UTF-8 the name is E8 8B B9 E6 9E 9C, which also makes three valid GBK pairs, so trying to
    // decode proves nothing. The declaration decides, and a byte order mark overrules it.
    const QString body = "<KHXX>" + row("苹果") + "</KHXX>";
    for (const QByteArray& bytes : {baiwang("utf-8", body).toUtf8(), "\xEF\xBB\xBF" + baiwang("GBK", body).toUtf8()})
        EXPECT_EQ(read_bw_khbm(folder.put("k.xml", bytes)).at(0).gfmc, "苹果");
}

TEST(BaiwangCustomers, SaysWhatIsWrongWithAFile)
{
    const ScratchFolder folder;
    const QString good = baiwang("GBK", "<KHXX>" + row("甲") + "</KHXX>");
    const struct {
        QString text, reason;
    } cases[] = {
        {"<business id='SPBM'/>", wrong_kind},
        {"<Data TYPE='SPBIANMA'/>", wrong_kind},
        {"<Data xmlns='urn:x' TYPE='KEHUBIANMA'><KHXX/></Data>", wrong_kind},
        {"<Data><KHXX/></Data>", "TYPE"},
        {baiwang("GBK", ""), "KHXX"},
        {QString(good).remove("YJDZ=\"\""), "YJDZ"},
        {good.chopped(7), "XML文件第2行格式错误"},
        {good + "<Data/>", "XML文件第2行格式错误"},
        {QString(good).replace("MC=", "MC='乙' MC="), "XML文件第2行格式错误"},
        {QString(good).replace("甲", "甲&#0;公司"), "XML文件第2行格式错误"},
        {QString(good).replace("甲", "甲&nbsp;公司"), "XML文件第2行格式错误"},
        {"", "格式错误"},
    };
    for (const auto& one : cases)
        EXPECT_THAT(error_of([&] { read_bw_khbm(folder.put("k.xml", encode_gbk(one.text))); }), Holds(one.reason));
}

} // namespace
} // namespace teskar::test
