/*
 * Runs the catalogue loader on real files: a test writes GBK-encoded XML into a scratch folder,
 * calls the loader and reads spbmall back as rows joined by '|'. spbmall_check loads only while
 * the table is empty and answers with an optional message, whereas rebuild_catalogue replaces what
 * is there and throws when it cannot. After a failed rebuild the old rows must still stand, so
 * those tests first load a single code 7 and look for it again afterwards.
 */
#include "base/gbk.h"
#include "base/text.h"
#include "codes/catalogue.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

#include <QDir>

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Optional;

// The values go into the XML unescaped, so a caller can put entities, comments or child elements
// inside a name.
QString entry(const QString& spbm, const QString& spmc, const QString& hzx = "N")
{
    return fill("<E><SPBM>{}</SPBM><SPMC>{}</SPMC><SPBMJC>简称</SPBMJC><ZZSSL>9%、13%</ZZSSL><GJZ/><HZX>{}</HZX>"
                "<PID>1</PID></E>",
                spbm, spmc, hzx);
}

// root_attributes has to bring its own leading blank, because it is pasted straight behind the tag
// name.
QByteArray file_of(const QString& entries, const QString& root_attributes = {})
{
    return encode_gbk(fill(R"(<?xml version="1.0" encoding="gbk"?><Data{}>{}</Data>)", root_attributes, entries));
}

// The name in the nested entry comes back as "A&B": text is read on through the entity and the
// comment but ends at the first child element, so "c" and "d" are dropped. The other name keeps
// its leading blank and its line break.
const QString three_entries =
    entry("2", " 小麦\n") + entry("1", "汇总", "Y") + "<Group>" + entry("11", "A&amp;<!--x-->B<i>c</i>d") + "</Group>";

TEST(Catalogue, IsLoadedOnceInFileOrderWithoutSummaryItems)
{
    const ScratchFolder folder;
    EXPECT_THAT(spbmall_check(folder),
                Optional(QString("spfwssflbm.xml文件不存在，请把此文件放在当前文件夹下，才能进行更新。")));

    folder.put(catalogue_file_name, file_of(three_entries + entry("3", "大豆", " N")));
    EXPECT_THAT(spbmall_check(folder), Optional(QString("商品编码更新检查完成。")));
    // 大豆 is missing because its HZX is " N", and the blank keeps it from counting as "N". Ids
    // follow the file, so code 2 comes before 11.
    EXPECT_THAT(folder.rows("SELECT id,spbm,spmc,spbmjc,zzssl,gjz,hzx,pid,count FROM spbmall"),
                ElementsAre("1|2| 小麦\n|简称|9%、13%|NULL|N|1|0", "2|11|A&B|简称|9%、13%|NULL|N|1|0"));

    // Content that is no XML shows that a filled table keeps the file from being read at all.
    folder.put(catalogue_file_name, "not read any more");
    EXPECT_EQ(spbmall_check(folder), std::nullopt);
}

TEST(Catalogue, ReportsAFileThatItCannotLoad)
{
    const ScratchFolder folder;
    folder.put(catalogue_file_name, file_of(entry("1", "A&#0;B")));
    EXPECT_THAT(spbmall_check(folder), Optional(Holds("update_spbmall error:")));
    EXPECT_THAT(folder.rows("SELECT * FROM spbmall"), IsEmpty());

    // Without its table the check itself fails, before any loading, and so the message carries the
    // other prefix.
    folder.open().run("DROP TABLE spbmall");
    EXPECT_THAT(spbmall_check(folder), Optional(Holds("spbmall_check error:no such table")));
}

TEST(Catalogue, IsRebuiltInCodeOrderWithNewIds)
{
    const ScratchFolder folder;
    EXPECT_THAT(error_of<Refusal>([&] { rebuild_catalogue(folder); }), Holds(folder.path(catalogue_file_name)));

    // Codes sort as text, giving 1, 11, 2, 2, and the two entries with code 2 keep their file
    // order. The second rebuild must number from 1 again rather than go on from 5.
    folder.put(catalogue_file_name,
               file_of(entry("2", "甲") + entry("11", "乙") + entry("2", "丙") + entry("1", "丁")));
    rebuild_catalogue(folder);
    rebuild_catalogue(folder);
    EXPECT_THAT(folder.rows("SELECT id,spbm,spmc FROM spbmall"), ElementsAre("1|1|丁", "2|11|乙", "3|2|甲", "4|2|丙"));
}

TEST(Catalogue, SurvivesARebuildFromABadFile)
{
    const ScratchFolder folder;
    folder.put(catalogue_file_name, file_of(entry("7", "旧")));
    rebuild_catalogue(folder);

    // In turn: a cut closing tag, a second root, a character XML forbids, no entries, a foreign
    // namespace, an empty code, and an entry without its rate element.
    const QByteArray bad_files[] = {
        file_of(three_entries).chopped(3),
        file_of(three_entries) + "<Data/>",
        file_of(entry("1", "A&#0;B")),
        file_of(""),
        file_of(three_entries, R"( xmlns="urn:other")"),
        file_of(entry("", "无编码")),
        file_of(entry("1", "缺税率").remove("<ZZSSL>9%、13%</ZZSSL>") + entry("2", "汇总", "Y")),
    };
    for (const QByteArray& bytes : bad_files) {
        SCOPED_TRACE(decode_gbk_dropping(bytes));
        folder.put(catalogue_file_name, bytes);
        EXPECT_THROW(rebuild_catalogue(folder), Error);
        EXPECT_THAT(folder.rows("SELECT id,spbm FROM spbmall"), ElementsAre("1|7"));
    }
}

TEST(Catalogue, SaysWhyAFileHoldsNoWholeCatalogueAndKeepsTheOldOne)
{
    const ScratchFolder folder;
    folder.put(catalogue_file_name, file_of(entry("7", "旧")));
    rebuild_catalogue(folder);

    const QByteArray declaration = R"(<?xml version="1.0" encoding="gbk"?>)";
    const QByteArray lines = declaration + "\r\n<Data>\r\n" + encode_gbk(entry("1", "小麦")) + "\r\n" +
                             encode_gbk(entry("2", "大豆")) + "\r\n</Data>\r\n";
    const struct {
        QByteArray bytes;
        QString fault;
    } cases[] = {
        {"\xEF\xBB\xBF", "文件是空的（除空白外没有任何内容）"},
        {" \r\n\t\r\n", "文件是空的（除空白外没有任何内容）"},
        {"\xEF\xBB\xBF\r\n" + QString("　").toUtf8(), "文件是空的（除空白外没有任何内容）"},
        {declaration + "\r\n", "文件中没有编码表（没有任何XML元素）"},
        {declaration + encode_gbk("<!-- 编码表 -->"), "文件中没有编码表（没有任何XML元素）"},
        {declaration.chopped(9), "文件不完整，在第1行中断了"},
        {lines.left(lines.indexOf("</SPMC>") + 3), "文件不完整，在第3行中断了"},
        {lines.left(lines.lastIndexOf("</Data>")), "文件不完整，在第4行中断了"},
        {lines.left(lines.indexOf(encode_gbk("大豆")) + 2), "文件不完整，在第4行中断了"},
        {lines.left(lines.indexOf(encode_gbk("大豆")) + 1), "文件不完整，在第4行中断了"},
        {QByteArray("\xEF\xBB\xBF<Data>\n<E><SPMC>大豆").chopped(1), "文件不完整，在第2行中断了"},
        {lines + "junk", "文件在编码表之后还有别的内容（从第6行起）"},
        {lines + "<", "文件在编码表之后还有别的内容（从第6行起）"},
        {lines + lines, "文件在编码表之后还有别的内容（从第6行起）"},
        {lines + encode_gbk("<!-- 完 -->\r\n\r\n") + lines.mid(lines.indexOf("<Data>")),
         "文件在编码表之后还有别的内容（从第8行起）"},
        {file_of(entry("3", "玉米")) + "<Data/>", "文件在编码表之后还有别的内容（从第1行起）"},
    };
    for (const auto& [bytes, fault] : cases) {
        SCOPED_TRACE(bytes.toStdString());
        folder.put(catalogue_file_name, bytes);
        const QString words = fault + "，商品编码没有更新。请换上完整的文件后再更新。";
        // As the button shows it.
        QString shown;
        guarded(
            "update_spbmall error:\n{trace}", [&] { rebuild_catalogue(folder); },
            [&](const QString& text) { shown = text; });
        // The exception names the full native path and reaches the user without the
        // "update_spbmall error:" prefix, while update_spbmall returns the same words behind the
        // bare file name.
        EXPECT_EQ(shown, QDir::toNativeSeparators(folder.path(catalogue_file_name)) + words);
        EXPECT_EQ(update_spbmall(folder), catalogue_file_name + words);
        EXPECT_THAT(folder.rows("SELECT id,spbm FROM spbmall"), ElementsAre("1|7"));
    }

    // Summary items alone give no code to rebuild from.
    folder.put(catalogue_file_name, file_of(entry("1", "汇总", "Y")));
    EXPECT_EQ(error_of<Refusal>([&] { rebuild_catalogue(folder); }),
              QDir::toNativeSeparators(folder.path(catalogue_file_name)) +
                  "文件中没有编码表（没有任何可用的商品编码），商品编码没有更新。请换上完整的文件后再更新。");
    EXPECT_THAT(folder.rows("SELECT id,spbm FROM spbmall"), ElementsAre("1|7"));

    // Comments and white space may follow a document.
    folder.put(catalogue_file_name, lines + encode_gbk("<!-- 完 -->\r\n\t\r\n"));
    rebuild_catalogue(folder);
    EXPECT_THAT(folder.rows("SELECT id,spbm FROM spbmall"), ElementsAre("1|1", "2|2"));
}

TEST(CatalogueRates, AreThePercentagesOfTheText)
{
    const struct {
        const char* zzssl;
        std::vector<Decimal> rates;
    } cases[] = {
        {" 13% ", {0.13_d}},       {"1.5%", {0.015_d}}, {"0%", {0}}, {"9%、 13%", {0.09_d, 0.13_d}},
        {"免税、、13%", {0.13_d}}, {"13%、免税", {}},   {"", {}},    {"%", {}},
    };
    // Order matters once a word is in the list: "免税、、13%" gives 0.13, but "13%、免税" gives no rates
    // at all.
    for (const auto& c : cases)
        EXPECT_EQ(read_catalogue_rates(c.zzssl).zzssl_list, c.rates) << c.zzssl;
}

} // namespace
} // namespace teskar::test
