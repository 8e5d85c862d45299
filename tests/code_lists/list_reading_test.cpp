#include "base/error.h"
#include "base/files.h"
#include "base/gbk.h"
#include "base/text.h"
#include "codes/catalogue.h"
#include "codes/vendor_goods.h"
#include "customers/vendor_lists.h"
#include "support/encodings.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

#include <functional>

namespace teskar::test {
namespace {

using testing::IsEmpty;

const QStringList names = {"北京甲公司", "上海乙公司"};

/// A list of names in one layout, in pieces that may be written in different encodings: the head, one record for
/// each name, and the tail. A head of XML starts with its declaration, "{}" standing for the encoding it names.
struct Layout {
    const char* name;
    bool is_text;
    QStringList (*pieces)(const QString& declaration, const QStringList& names);
    /// Reads the file and gives the names stored or read, and what it says.
    std::function<QString(const ScratchFolder&, const QString&)> read;
};

QString joined(const QStringList& list)
{
    return list.join(' ');
}

QStringList with_records(const QStringList& names, QString head, const QString& record, const QString& tail)
{
    QStringList pieces{std::move(head)};
    for (const QString& name : names)
        pieces << fill(record, name);
    return pieces << tail;
}

QString xml_head(const QString& declaration, const char* root)
{
    return (declaration.isEmpty() ? "" : fill(R"(<?xml version="1.0" encoding="{}"?>)", declaration) + "\r\n") + root;
}

const Layout layouts[] = {
    {"航信 goods", true,
     [](const QString&, const QStringList& names) {
         return with_records(names, "{商品编码}[分隔符]\"~~\"\r\n// 每行格式 :\r\n// 编码~~名称\r\n",
                             "001~~{}~~~~~~13%~~25kg~~袋~~12.5~~~~~~~~~~否~~~~免税~~1~~50.0\r\n", "");
     },
     [](const ScratchFolder& folder, const QString& path) {
         const QString report = read_hx_spbm(folder, path);
         return joined(folder.rows("SELECT spmc FROM spbm ORDER BY id")) + " | " + report;
     }},
    {"航信 customers", true,
     [](const QString&, const QStringList& names) {
         return with_records(names, "{客户编码}[分隔符]\"~~\"\r\n// 每行格式 :\r\n// 编码~~名称~~简码~~税号\r\n",
                             "1~~{}~~~~91~~路~~行~~a@b.cn\r\n", "");
     },
     [](const ScratchFolder&, const QString& path) {
         const HangxinCustomers read = read_hx_khbm(path);
         QStringList read_names;
         for (const Customer& customer : read.customers)
             read_names << customer.gfmc;
         return joined(read_names) + " | " + read.report();
     }},
    {"百望 goods", false,
     [](const QString& declaration, const QStringList& names) {
         return with_records(
             names, xml_head(declaration, R"(<Data TYPE="SPBIANMA"><SPXX>)"),
             R"(<Row MC="{}" SL="0.09" GGXH="" JLDW="个" DJ="2" SPFLBM="1" SYYHBZ="0" SLLX="" YHZC=""/>)"
             "\r\n",
             "</SPXX></Data>");
     },
     [](const ScratchFolder& folder, const QString& path) {
         const QString report = read_bw_spbm(folder, path);
         return joined(folder.rows("SELECT spmc FROM spbm ORDER BY id")) + " | " + report;
     }},
    {"百望 customers", false,
     [](const QString& declaration, const QStringList& names) {
         return with_records(names, xml_head(declaration, R"(<Data TYPE="KEHUBIANMA"><KHXX>)"),
                             R"(<Row MC="{}" NSRSBH="" DZ="" YHZH="" YJDZ=""/>)"
                             "\r\n",
                             "</KHXX></Data>");
     },
     [](const ScratchFolder&, const QString& path) {
         QStringList read_names;
         for (const Customer& customer : read_bw_khbm(path))
             read_names << customer.gfmc;
         return joined(read_names) + " | ";
     }},
    {"catalogue", false,
     [](const QString& declaration, const QStringList& names) {
         return with_records(names, xml_head(declaration, "<Data>"),
                             "<E><SPBM>1</SPBM><SPMC>{}</SPMC><SPBMJC>简称</SPBMJC><ZZSSL>9%</ZZSSL><GJZ/><HZX>N</HZX>"
                             "<PID>1</PID></E>\r\n",
                             "</Data>");
     },
     [](const ScratchFolder& folder, const QString& path) {
         folder.put(catalogue_file_name, read_bytes(path));
         rebuild_catalogue(folder);
         return joined(folder.rows("SELECT spmc FROM spbmall ORDER BY id")) + " | ";
     }},
};

/// How a list is written.
struct Writing {
    const char* name;
    const char* declaration; ///< in the XML declaration; empty for none
    std::function<QByteArray(const QStringList& pieces)> bytes;
    const char* text_list; ///< what a 航信 list gives: the names read, then after " | " a part of what it says
    const char* xml_list;  ///< what a 百望 list or the catalogue gives
};

std::function<QByteArray(const QStringList&)> all_in(const char* encoding)
{
    return [=](const QStringList& pieces) { return encoded(pieces.join(""), encoding); };
}

constexpr auto both = "北京甲公司 上海乙公司 | ";
constexpr auto refused = "refused | ";

const Writing writings[] = {
    {"GBK", "gbk", all_in("GBK"), both, both},
    {"GBK, undeclared", "", all_in("GBK"), both, both},
    {"UTF-8", "utf-8", all_in("UTF-8"), both, both},
    {"UTF-8, undeclared", "", all_in("UTF-8"), both, both},
    {"UTF-8 with its mark", "utf-8", all_in("UTF-8 BOM"), both, both},
    {"UTF-16 with its mark", "UTF-16", all_in("UTF-16LE BOM"), both, both},
    {"UTF-16 big-endian with its mark", "", all_in("UTF-16BE BOM"), both, both},
    {"the UTF-8 mark over GBK", "gbk",
     [](const QStringList& pieces) { return "\xEF\xBB\xBF" + encode_gbk(pieces.join("")); },
     "refused | 文件开头标明为UTF-8编码，但其中有不是UTF-8的内容", "refused | 文件开头标明为UTF-8编码"},
    {"the UTF-16 mark over UTF-8", "", [](const QStringList& pieces) { return "\xFF\xFE" + pieces.join("").toUtf8(); },
     "refused | 文件开头标明为UTF-16编码", "refused | 文件开头标明为UTF-16编码"},
    {"UTF-8 declared as GBK", "gbk", all_in("UTF-8"), both, "refused | 文件的XML声明（第一行）标明为GBK编码，但"},
    {"GBK declared as UTF-8", "utf-8", all_in("GBK"), both,
     "refused | 文件的XML声明（第一行）标明为UTF-8编码，但其中有不是UTF-8的内容"},
    {"a stray byte", "gbk",
     [](const QStringList& pieces) {
         return encode_gbk(pieces.join("")).replace(encode_gbk("上海"), encode_gbk("上") + "\xFF" + encode_gbk("海"));
     },
     "北京甲公司 | 另有1条记录的编码无法读取，没有导入：第5行（不是有效的GBK编码）", "refused | 但其中有不是GBK的内容"},
    {"a stray lead byte before ASCII", "gbk",
     [](const QStringList& pieces) {
         return encode_gbk(pieces.join("")).replace(encode_gbk("上海乙公司"), encode_gbk("上海乙公司") + "\x81");
     },
     "北京甲公司 | 第5行（不是有效的GBK编码）", "refused | 但其中有不是GBK的内容"},
    {"a stray byte, undeclared", "",
     [](const QStringList& pieces) { return encode_gbk(pieces.join("")).replace(encode_gbk("乙"), "\xFF"); },
     "北京甲公司 | 第5行（不是有效的GBK编码）", "refused | 既不是GBK、也不是UTF-8"},
    {"GBK, then UTF-8 that passes for GBK", "gbk",
     [](const QStringList& pieces) {
         return encode_gbk(pieces[0] + pieces[1]) + pieces[2].toUtf8() + encode_gbk(pieces[3]);
     },
     "refused | 文件中的文字用了两种编码：第1行是GBK编码，第5行是UTF-8编码，无法读取。", "refused | 用了两种编码"},
    {"UTF-8, then GBK", "",
     [](const QStringList& pieces) {
         return (pieces[0] + pieces[1]).toUtf8() + encode_gbk(pieces[2]) + pieces[3].toUtf8();
     },
     "refused | 用了两种编码", "refused | 用了两种编码"},
    {"a declared encoding that is not read", "x-unknown", all_in("GBK"), both,
     "refused | 标明为x-unknown编码，本程序不能读取这种编码"},
};

TEST(ListReading, ReadsEveryListInTheEncodingThatItNamesOrRefusesItWhole)
{
    for (const Layout& layout : layouts) {
        for (const Writing& writing : writings) {
            SCOPED_TRACE(fill("{} in {}", layout.name, writing.name));
            const ScratchFolder folder;
            const QByteArray bytes = writing.bytes(layout.pieces(writing.declaration, names));
            const QString path = folder.put(layout.is_text ? "list.txt" : "list.xml", bytes);
            QString outcome;
            try {
                outcome = layout.read(folder, path);
            } catch (const Refusal& refusal) {
                outcome = "refused | " + refusal.text();
                EXPECT_THAT(refusal.text(), Holds("本程序能读取GBK（ANSI）、UTF-8和UTF-16编码的文件。"));
                EXPECT_THAT(folder.rows("SELECT spmc FROM spbm UNION ALL SELECT spmc FROM spbmall"), IsEmpty());
            } catch (const Error& error) {
                outcome = "failed | " + error.text();
            }
            const QString expected = layout.is_text ? writing.text_list : writing.xml_list;
            const QString stored = expected.section(" | ", 0, 0);
            EXPECT_EQ(outcome.section(" | ", 0, 0), stored);
            EXPECT_THAT(outcome.section(" | ", 1), Holds(expected.section(" | ", 1)));
        }
    }
}

TEST(ListReading, ReadsNamesWhoseBytesLookLikeAnotherEncodingOrASeparator)
{
    // 瀚风宝 in GBK is valid UTF-8 too, and the second byte of 銅 and 葉 in GBK is that of "~". 𠀀 takes two halves
    // in UTF-16.
    const struct {
        QStringList names;
        const char* declaration;
        const char* encoding;
    } cases[] = {
        {{"瀚风宝", "北京甲公司"}, "gbk", "GBK"},
        {{"北京甲公司", "璐电宝"}, "", "GBK"},
        {{"紫銅", "葉子"}, "gbk", "GBK"},
        {{"北京𠀀公司", "上海乙公司"}, "UTF-16", "UTF-16LE BOM"},
    };
    for (const Layout& layout : layouts) {
        for (const auto& [names, declaration, encoding] : cases) {
            SCOPED_TRACE(fill("{} in {}: {}", layout.name, encoding, joined(names)));
            const ScratchFolder folder;
            const QString path = folder.put(layout.is_text ? "list.txt" : "list.xml",
                                            encoded(layout.pieces(declaration, names).join(""), encoding));
            QString read;
            try {
                read = layout.read(folder, path).section(" | ", 0, 0);
            } catch (const Refusal& refusal) {
                read = refusal.text();
            }
            EXPECT_EQ(read, joined(names));
        }
    }
}

TEST(ListReading, KeepsTheCatalogueOfAFileThatItRefuses)
{
    const ScratchFolder folder;
    folder.put(catalogue_file_name, encode_gbk("<Data><E><SPBM>7</SPBM><SPMC>旧</SPMC><SPBMJC/><ZZSSL/><GJZ/>"
                                               "<HZX>N</HZX><PID/></E></Data>"));
    rebuild_catalogue(folder);
    // Valid GBK as well, and read so it would be 閽㈡潗0 and 閲戝睘鍒跺搧.
    const QString utf8 = "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<Data><E><SPBM>1</SPBM><SPMC>钢材0</SPMC>"
                         "<SPBMJC>金属制品</SPBMJC><ZZSSL/><GJZ/><HZX>N</HZX><PID/></E></Data>";
    ASSERT_TRUE(decode_gbk(utf8.toUtf8()));
    folder.put(catalogue_file_name, utf8.toUtf8());
    EXPECT_THAT(error_of<Refusal>([&] { rebuild_catalogue(folder); }),
                Holds("文件的XML声明（第一行）标明为GBK编码，但第2行的内容是UTF-8编码，无法读取。"));
    EXPECT_THAT(folder.rows("SELECT spbm,spmc FROM spbmall"), testing::ElementsAre("7|旧"));
}

} // namespace
} // namespace teskar::test
