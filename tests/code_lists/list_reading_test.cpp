#include "base/encoding.h"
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

#include <QElapsedTimer>
#include <QHash>

#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>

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

/// A name may carry an address after a "|", for the lists that have one.
QStringList with_records(const QStringList& names, QString head, const QString& record, const QString& tail)
{
    QStringList pieces{std::move(head)};
    for (const QString& name : names)
        pieces << fill(record, name.section('|', 0, 0), name.section('|', 1));
    return pieces << tail;
}

/// The name, and the address after a "|" if there is one.
QString with_address(const Customer& customer)
{
    return customer.gfmc + (customer.gfdzdh.isEmpty() ? "" : "|" + customer.gfdzdh);
}

/// The names of the goods stored, each with its specification after a "|" if it has one.
QString goods_read(const ScratchFolder& folder)
{
    return joined(folder.rows("SELECT spmc||CASE WHEN ggxh='' THEN '' ELSE '|'||ggxh END FROM spbm ORDER BY id"));
}

QString xml_head(const QString& declaration, const char* root)
{
    return (declaration.isEmpty() ? "" : fill(R"(<?xml version="1.0" encoding="{}"?>)", declaration) + "\r\n") + root;
}

const Layout layouts[] = {
    {"航信 goods", true,
     [](const QString&, const QStringList& names) {
         return with_records(names, "{商品编码}[分隔符]\"~~\"\r\n// 每行格式 :\r\n// 编码~~名称\r\n",
                             "001~~{0}~~~~~~13%~~{1}~~袋~~12.5~~~~~~~~~~否~~~~免税~~1~~50.0\r\n", "");
     },
     [](const ScratchFolder& folder, const QString& path) {
         const QString report = read_hx_spbm(folder, path);
         return goods_read(folder) + " | " + report;
     }},
    {"航信 customers", true,
     [](const QString&, const QStringList& names) {
         return with_records(names, "{客户编码}[分隔符]\"~~\"\r\n// 每行格式 :\r\n// 编码~~名称~~简码~~税号\r\n",
                             "1~~{0}~~~~91~~{1}~~行~~a@b.cn\r\n", "");
     },
     [](const ScratchFolder&, const QString& path) {
         const HangxinCustomers read = read_hx_khbm(path);
         QStringList read_names;
         for (const Customer& customer : read.customers)
             read_names << with_address(customer);
         return joined(read_names) + " | " + read.report();
     }},
    {"百望 goods", false,
     [](const QString& declaration, const QStringList& names) {
         return with_records(
             names, xml_head(declaration, R"(<Data TYPE="SPBIANMA"><SPXX>)"),
             R"(<Row MC="{0}" SL="0.09" GGXH="{1}" JLDW="个" DJ="2" SPFLBM="1" SYYHBZ="0" SLLX="" YHZC=""/>)"
             "\r\n",
             "</SPXX></Data>");
     },
     [](const ScratchFolder& folder, const QString& path) {
         const QString report = read_bw_spbm(folder, path);
         return goods_read(folder) + " | " + report;
     }},
    {"百望 customers", false,
     [](const QString& declaration, const QStringList& names) {
         return with_records(names, xml_head(declaration, R"(<Data TYPE="KEHUBIANMA"><KHXX>)"),
                             R"(<Row MC="{0}" NSRSBH="" DZ="{1}" YHZH="" YJDZ=""/>)"
                             "\r\n",
                             "</KHXX></Data>");
     },
     [](const ScratchFolder&, const QString& path) {
         QStringList read_names;
         for (const Customer& customer : read_bw_khbm(path))
             read_names << with_address(customer);
         return joined(read_names) + " | ";
     }},
    {"catalogue", false,
     [](const QString& declaration, const QStringList& names) {
         return with_records(names, xml_head(declaration, "<Data>"),
                             "<E><SPBM>1</SPBM><SPMC>{0}</SPMC><SPBMJC>简称</SPBMJC><ZZSSL>9%</ZZSSL><GJZ/><HZX>N</HZX>"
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

/// In UTF-8, but for the second name, which is the one given in GBK.
std::function<QByteArray(const QStringList&)> with_gbk_name(const QString& name)
{
    return [=](const QStringList& pieces) { return pieces.join("").toUtf8().replace("上海乙公司", encode_gbk(name)); };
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
    // Eight bytes beyond ASCII make a second encoding; 貿 has an ASCII byte, so 上海貿易 has seven and may be a
    // damaged record.
    {"UTF-8 with a name in GBK of 8 bytes", "", with_gbk_name("上海贸易"), "refused | 用了两种编码",
     "refused | 用了两种编码"},
    {"UTF-8 with a name in GBK of 7 bytes", "", with_gbk_name("上海貿易"),
     "北京甲公司 | 另有1条记录的编码无法读取，没有导入：第5行（不是有效的UTF-8编码）",
     "refused | 既不是GBK、也不是UTF-8"},
    {"a declared encoding that is not read", "x-unknown", all_in("GBK"), both,
     "refused | 标明为x-unknown编码，本程序不能读取这种编码"},
};

const Layout& layout_named(const QString& name)
{
    return *std::ranges::find(layouts, name, [](const Layout& layout) { return layout.name; });
}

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

TEST(ListReading, StoresShortNamesThatReadBothWaysAsWrittenUnderTheirDeclaration)
{
    // Each is valid in the other encoding too: 瀚凱 as UTF-8 嫄P, 婧昇 as 溕N, 鍋爐 as 偠t, and 家庭 as GBK 瀹跺涵.
    // A declaration stands against one short value that reads better the other way: GBK 陆A, 毛Pro and 一元A as
    // UTF-8 ½A, ëPro and һԪA, UTF-8 亜S as GBK 浜淪. Two Chinese characters written in the other encoding
    // overturn it: UTF-8 万达 reads as GBK 涓囪揪, by just the 8 bits that refuse it, and GBK 藠头 as UTF-8 ˊͷ.
    // Hebrew צ׳כיה reads as GBK by 7 bits, one short of them.
    const struct {
        const char* layout;
        const char* name;
        const char* declaration;
        const char* encoding;
        const char* read = nullptr; ///< if not the name
    } cases[] = {
        {"航信 goods", "瀚凱", "", "GBK"},
        {"百望 customers", "婧昇", "gbk", "GBK"},
        {"catalogue", "鍋爐", "gbk", "GBK"},
        {"百望 customers", "家庭", "", "UTF-8"},
        {"百望 customers", "陆A", "gbk", "GBK"},
        {"百望 customers", "毛Pro", "gbk", "GBK"},
        {"百望 customers", "一元A", "gbk", "GBK"},
        {"百望 customers", "亜S", "utf-8", "UTF-8"},
        {"百望 customers", "צ׳כיה", "utf-8", "UTF-8"},
        {"百望 customers", "万达", "gbk", "UTF-8", "refused"},
        {"百望 customers", "藠头", "utf-8", "GBK", "refused"},
    };
    for (const auto& [layout_name, name, declaration, encoding, read] : cases) {
        SCOPED_TRACE(fill("{} in {}, declared \"{}\": {}", layout_name, encoding, declaration, name));
        const Layout& layout = layout_named(layout_name);
        const ScratchFolder folder;
        const QString path = folder.put(layout.is_text ? "list.txt" : "list.xml",
                                        encoded(layout.pieces(declaration, {name}).join(""), encoding));
        QString outcome;
        try {
            outcome = layout.read(folder, path).section(" | ", 0, 0);
        } catch (const Refusal&) {
            outcome = "refused";
        }
        EXPECT_EQ(outcome, QString(read ? read : name));
    }
}

TEST(ListReading, CountsADamagedRecordOfAUtf8OrGbkListApartWithItsLine)
{
    // The first record too: it is no record with too few fields.
    for (const char* encoding : {"UTF-8", "GBK"}) {
        for (const int damaged : {0, 1}) {
            SCOPED_TRACE(fill("{}, record {}", encoding, damaged + 1));
            const ScratchFolder folder;
            QStringList pieces = layouts[0].pieces("", {"北京甲公司", "上海乙公司", "广州丙公司"});
            QByteArray bytes;
            for (int i = 0; i < pieces.size(); ++i) {
                QByteArray piece = encoded(pieces[i], encoding);
                // The last UTF-8 character of the name without its last byte, which leaves valid GBK; a byte that GBK
                // lacks.
                const int name = static_cast<int>(piece.indexOf("~~")) + 2;
                if (i == damaged + 1 && QString(encoding) == "UTF-8")
                    piece.remove(name + 14, 1);
                else if (i == damaged + 1)
                    piece.insert(name + 2, '\xFF');
                bytes += piece;
            }
            const QString report = read_hx_spbm(folder, folder.put("list.txt", bytes));
            EXPECT_THAT(report, Holds(fill("跳过0条（少于17个字段）")));
            EXPECT_THAT(report, Holds(fill("另有1条记录的编码无法读取，没有导入：第{}行（不是有效的{}编码）",
                                           damaged + 4, encoding)));
            EXPECT_EQ(folder.rows("SELECT spmc FROM spbm ORDER BY id").size(), 2);
        }
    }
    // A name that reads as GBK once it lost its last byte, but only as a jumble.
    const ScratchFolder folder;
    const QStringList pieces = layouts[1].pieces("", {"萧峰怒（香港）有限公司", "上海乙公司"});
    QByteArray bytes = pieces.join("").toUtf8();
    bytes.remove(static_cast<int>(bytes.indexOf("司~~")) + 2, 1);
    const HangxinCustomers read = read_hx_khbm(folder.put("list.txt", bytes));
    EXPECT_THAT(read.report(), Holds("另有1条记录的编码无法读取，没有导入：第4行（不是有效的UTF-8编码）"));
    ASSERT_EQ(read.customers.size(), 1);
    EXPECT_EQ(read.customers[0].gfmc, "上海乙公司");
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

    folder.put(catalogue_file_name, "");
    EXPECT_THAT(error_of<Refusal>([&] { rebuild_catalogue(folder); }),
                Holds("文件是空的（0字节），商品编码没有更新。"));
    EXPECT_THAT(update_spbmall(folder), Holds("spfwssflbm.xml文件是空的"));
    EXPECT_THAT(folder.rows("SELECT spbm,spmc FROM spbmall"), testing::ElementsAre("7|旧"));
}

QString bw_goods(const QString& declaration, const QStringList& rows)
{
    QString text = xml_head(declaration, R"(<Data TYPE="SPBIANMA"><SPXX>)");
    for (const QString& row : rows)
        text += fill(R"(<Row MC="{}" SL="0.13" GGXH="{}" JLDW="{}" DJ="2" SPFLBM="1" SYYHBZ="0" SLLX="" YHZC=""/>)"
                     "\r\n",
                     row.section('|', 0, 0), row.section('|', 1, 1), row.section('|', 2, 2));
    return text + "</SPXX></Data>";
}

QString goods_stored(const ScratchFolder& folder)
{
    return joined(folder.rows("SELECT spmc||'|'||ggxh||'|'||jldw FROM spbm ORDER BY id"));
}

TEST(ListReading, StoresForeignNamesAndTheSymbolsOfSpecificationsAsWritten)
{
    const auto customers = [](const char* layout, const QString& declaration, const QStringList& names) {
        return std::pair{QString(layout), layout_named(layout).pieces(declaration, names).join("")};
    };
    // × is no UTF-8 at all.
    QStringList bolts{"六角螺栓|M5×10|pcs"};
    for (const int length : {10, 12, 16, 20, 25, 30, 35, 40, 50})
        bolts << fill("M8-{0}|M8×{0}|pcs", length);
    const QString bolts_stored = joined(bolts);
    const struct {
        const char* what;
        std::pair<QString, QString> list; ///< the layout and the text
        const char* encoding;
        QString stored;
    } cases[] = {
        {"undeclared UTF-8 goods with the symbols of their specifications",
         {"百望 goods", bw_goods("", {"RX-2000|Φ12mm±0.5|pcs", "CF-10K|10kΩ ①|pcs", "温控开关|0～120℃|个"})},
         "UTF-8",
         "RX-2000|Φ12mm±0.5|pcs CF-10K|10kΩ ①|pcs 温控开关|0～120℃|个"},
        {"undeclared UTF-8 goods, garbled before",
         {"百望 goods", bw_goods("", {"M8-20|M8×20|pcs", "BX10|Φ10mm|pcs"})},
         "UTF-8",
         "M8-20|M8×20|pcs BX10|Φ10mm|pcs"},
        {"GBK goods with × in their specifications", {"百望 goods", bw_goods("gbk", bolts)}, "GBK", bolts_stored},
        {"a UTF-8 text list of one Russian buyer", customers("航信 customers", "", {"ООО Ромашка|Москва"}), "UTF-8",
         "ООО Ромашка|Москва"},
        {"a UTF-8 text list of one Korean buyer", customers("航信 customers", "", {"삼성전자|서울"}), "UTF-8",
         "삼성전자|서울"},
        {"a UTF-8 text list of German and Chinese buyers", customers("航信 customers", "", {"Ärzte AG|北京甲公司"}),
         "UTF-8", "Ärzte AG|北京甲公司"},
        {"Korean alone, declared UTF-8", customers("百望 customers", "utf-8", {"삼성전자"}), "UTF-8", "삼성전자"},
        {"Greek alone, declared UTF-8", customers("百望 customers", "utf-8", {"Ελληνικά"}), "UTF-8", "Ελληνικά"},
        {"Cyrillic beside Chinese, declared GBK",
         customers("百望 customers", "gbk", {"北京甲公司", "ООО Ромашка", "ООО Ромашка|Москва"}), "GBK",
         "北京甲公司 ООО Ромашка ООО Ромашка|Москва"},
        {"kana, declared GBK",
         customers("百望 customers", "gbk", {"ヤマハ", "ひまわり", "トヨタ", "ホンダ贸易有限公司"}), "GBK",
         "ヤマハ ひまわり トヨタ ホンダ贸易有限公司"},
        {"Nestlé after Chinese, UTF-8 with its mark",
         customers("百望 customers", "utf-8", {"北京甲公司", "Nestlé", "Nestlé|Vevey"}), "UTF-8 BOM",
         "北京甲公司 Nestlé Nestlé|Vevey"},
        {"undeclared UTF-8 buyers, garbled before", customers("百望 customers", "", {"Nestlé", "ООО Ромашка"}), "UTF-8",
         "Nestlé ООО Ромашка"},
        {"an undeclared GBK name with a Latin suffix", customers("百望 customers", "", {"小路X5"}), "GBK", "小路X5"},
        {"an undeclared UTF-8 name with a Latin suffix", customers("百望 customers", "", {"丘顶X5"}), "UTF-8",
         "丘顶X5"},
        {"an undeclared UTF-8 name with a digit suffix", customers("百望 customers", "", {"丹顿P100"}), "UTF-8",
         "丹顿P100"},
        // Alone in a list, where nothing else decides.
        // ー is a kana among kana: without it, UTF-8 セーター and ゲームS read as GBK 銈汇兗銈裤兗 and 銈层兗銉燬.
        {"ソニー alone, undeclared UTF-8", customers("百望 customers", "", {"ソニー"}), "UTF-8", "ソニー"},
        {"ゲームS alone, undeclared UTF-8", customers("百望 customers", "", {"ゲームS"}), "UTF-8", "ゲームS"},
        {"セーター alone, undeclared UTF-8", customers("百望 customers", "", {"セーター"}), "UTF-8", "セーター"},
        {"ソニー alone, undeclared GBK", customers("百望 customers", "", {"ソニー"}), "GBK", "ソニー"},
        {"ゲーム alone, undeclared GBK", customers("百望 customers", "", {"ゲーム"}), "GBK", "ゲーム"},
        {"10kΩ alone, undeclared UTF-8", {"百望 goods", bw_goods("", {"CF-10K|10kΩ|pcs"})}, "UTF-8", "CF-10K|10kΩ|pcs"},
        {"10kΩ alone, undeclared GBK", {"百望 goods", bw_goods("", {"CF-10K|10kΩ|pcs"})}, "GBK", "CF-10K|10kΩ|pcs"},
        {"Ε.Π.Ε. alone, undeclared UTF-8", customers("百望 customers", "", {"Ε.Π.Ε."}), "UTF-8", "Ε.Π.Ε."},
        {"Ε.Π.Ε. alone, undeclared GBK", customers("百望 customers", "", {"Ε.Π.Ε."}), "GBK", "Ε.Π.Ε."},
    };
    for (const auto& [what, list, encoding, stored] : cases) {
        SCOPED_TRACE(what);
        const Layout& layout = layout_named(list.first);
        const ScratchFolder folder;
        const QString path = folder.put(layout.is_text ? "list.txt" : "list.xml", encoded(list.second, encoding));
        try {
            const QString read = layout.read(folder, path).section(" | ", 0, 0);
            EXPECT_EQ(list.first == "百望 goods" ? goods_stored(folder) : read, stored);
        } catch (const Refusal& refusal) {
            ADD_FAILURE() << refusal.text().toStdString();
        }
    }
}

TEST(ListReading, RefusesAListInTwoEncodingsOnOneLineAsOnMany)
{
    // Three GBK rows and one UTF-8 row that is valid GBK too (北京科技 as 鍖椾含绉戞妧).
    for (const char* declaration : {"gbk", ""}) {
        for (const char* line_end : {"", "\r\n"}) {
            SCOPED_TRACE(fill("declared \"{}\", rows parted by \"{}\"", declaration, line_end));
            QStringList pieces = layout_named("百望 customers")
                                     .pieces(declaration, {"上海乙公司", "广州丙公司", "深圳丁公司", "北京科技"});
            QByteArray bytes;
            for (int i = 0; i < pieces.size(); ++i)
                bytes += i == 4 ? pieces[i].trimmed().toUtf8() : encode_gbk(pieces[i].trimmed()) + line_end;
            ASSERT_TRUE(decode_gbk(bytes));
            const ScratchFolder folder;
            EXPECT_THAT(error_of<Refusal>([&] { read_bw_khbm(folder.put("list.xml", bytes)); }),
                        Holds("文件中的文字用了两种编码"));
        }
    }
}

/// Words of real text by kind, from the file that the build gathers.
QHash<QString, QStringList> real_words()
{
    QHash<QString, QStringList> words;
    for (const QString& line : QString::fromUtf8(read_bytes(TESKAR_REAL_WORDS)).split('\n', Qt::SkipEmptyParts))
        words[line.section('\t', 0, 0)] << line.section('\t', 1);
    return words;
}

qsizetype chinese_characters(const QString& text)
{
    return std::ranges::count_if(text, [](QChar c) { return c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF; });
}

/// The lines of a file beside the tests, without the comments that start with "#".
std::set<QString> lines_of(const char* path)
{
    std::set<QString> lines;
    for (const QString& line : QString::fromUtf8(read_bytes(path)).split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith('#'))
            lines.insert(line);
    return lines;
}

QString listed(const std::vector<QString>& lines)
{
    return QStringList(lines.begin(), lines.end()).join('\n');
}

TEST(ListReading, ReadsRealWordsAloneInTheEncodingThatTheyWereWrittenIn)
{
    // Between ASCII bytes, as a name stands in a text list, and as the value of an XML list that names no encoding;
    // most of the Chinese ones decode both ways. Three tone marks of GBK beyond GB2312 (ˊ, ˋ, ˙) are read as GBK when
    // they stand alone in UTF-8, and are left out. The foreign names are written in GBK where it has their letters.
    // A foreign name alone is the hardest case: a short one, such as "və" or "Cập", reads as well as one or two
    // Chinese characters, and some such are misread; in a list, the rest of the text decides. Those are the known
    // misreads beside this test: a judge that misreads any other word fails, and one that reads some of them right
    // takes them off the list.
    const QHash<QString, QStringList> words = real_words();
    std::set<QString> misread;
    std::map<QString, int> tried, misread_in;
    int both_ways = 0;
    for (const char* kind : {"word", "traditional", "given", "beyond", "foreign"}) {
        const QStringList& texts = words[kind];
        for (const QString& text : texts) {
            for (const char* encoding : {"GBK", "UTF-8"}) {
                if ((QString("ˊˋ˙").contains(text) && QString(encoding) == "UTF-8") ||
                    (QString(encoding) == "GBK" && !encode_gbk_whole(text)))
                    continue;
                const QByteArray bytes = encoded("a" + text + "~", encoding);
                both_ways += decode_gbk(bytes) && decode_utf8(bytes) ? 1 : 0;
                const QString in_text = unmarked_encoding(bytes);
                const QString in_xml = read_text(encoded("<a b=\"" + text + "\"/>", encoding)).encoding;
                for (const auto& [form, read] : {std::pair{"text", in_text}, std::pair{"XML", in_xml}}) {
                    const QString group = fill("{} in {}", kind, form);
                    ++tried[group];
                    if (read != encoding) {
                        ++misread_in[group];
                        misread.insert(QStringList{kind, form, encoding, read, text}.join('\t'));
                    }
                }
            }
        }
    }
    std::cout << both_ways << " of them decode both ways\n";
    for (const auto& [group, count] : tried)
        std::cout << group << ": " << misread_in[group] << " of " << count << " misread\n";
    EXPECT_GT(both_ways, 200000);
    const std::set<QString> known = lines_of(TESKAR_KNOWN_MISREADS);
    std::vector<QString> new_ones, mended;
    std::ranges::set_difference(misread, known, std::back_inserter(new_ones));
    std::ranges::set_difference(known, misread, std::back_inserter(mended));
    EXPECT_THAT(new_ones, IsEmpty()) << "Misread, and not among the known misreads:\n"
                                     << listed(new_ones).toStdString();
    EXPECT_THAT(mended, IsEmpty()) << "Read right now, so off the list of known misreads:\n"
                                   << listed(mended).toStdString();
}

QStringList xml_escaped(QStringList texts)
{
    for (QString& text : texts)
        text = text.toHtmlEscaped();
    return texts;
}

/// Lists of real text as users' lists hold it: Chinese names, foreign names with their legal forms, names with suffixes
/// and part numbers, and goods specifications with GBK's symbols, alone, beside each other, one record alone or many,
/// on lines or on one line. Each is written correctly, under the mark or declaration of the other encoding, half in
/// each encoding, or with one damaged record. A correct one must be stored exactly as written; a wrong one must be
/// refused once it holds four Chinese characters or more; one in two encodings must be refused; of a damaged one, a
/// text list stores the rest and counts the damaged record apart with its line, and an XML list is refused.
/// TESKAR_SEED=N draws other lists.
TEST(ListReading, StoresListsOfRealTextAsWrittenAndRefusesThemUnderAWrongName)
{
    const QHash<QString, QStringList> words = real_words();
    ASSERT_GT(words.value("beyond").size(), 10000);
    ASSERT_GT(words.value("foreign").size(), 10000);
    const quint64 seed =
        qEnvironmentVariableIsSet("TESKAR_SEED") ? qEnvironmentVariable("TESKAR_SEED").toULongLong() : 35;
    std::mt19937_64 random(seed);
    const auto pick = [&](const QStringList& from) { return from[static_cast<qsizetype>(random() % from.size())]; };
    const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    const auto number = [&](int below) { return QString::number(random() % below + 1); };

    const QStringList legal_suffixes = {" GmbH",       " S.A.", " AG", " Ltd.", " S.p.A.",   " B.V.", " s.r.o.",
                                        " Sp. z o.o.", " A/S",  " Oy", " LLC",  " S.A.R.L.", " Kft."};
    const QStringList legal_prefixes = {"ООО ", "АО ", "株式会社", "주식회사 ", "Ε.Π.Ε. "};
    const QStringList name_suffixes = {"X5", "P100", "A", "II", "Pro", "3", "-2", "Plus", "S"};
    // A Chinese name, or with the words of a firm; a traditional list keeps to traditional words.
    const auto chinese_name = [&](bool traditional) {
        const QString word = pick(words[traditional ? "traditional" : "word"]);
        QString made;
        switch (random() % 4) {
        case 0:
            made = word;
            break;
        case 1:
            made = pick(words["given"]);
            break;
        case 2:
            made = pick(words["beyond"]) + pick(words["beyond"]);
            break;
        default:
            made = chance(50) ? pick(words["beyond"]) + word : word + pick(words["beyond"]);
            break;
        }
        if (chance(40))
            made = pick(words["word"]).left(2) + made + (traditional ? "有限公司" : "贸易有限公司");
        return chance(10) ? made + pick(name_suffixes) : made;
    };
    bool holds_foreign = false;
    const auto foreign_name = [&] {
        holds_foreign = true;
        const QString name = pick(words["foreign"]);
        return chance(20) ? name + pick(legal_suffixes) : chance(10) ? pick(legal_prefixes) + name : name;
    };
    const auto part_number = [&] {
        QString made;
        for (auto letters = random() % 3 + 1; letters > 0; --letters)
            made += QChar(static_cast<char16_t>('A' + random() % 26));
        return made + (chance(50) ? "-" : "") + number(9999);
    };
    const auto specification = [&] {
        // Forms of one number, then of more.
        const struct {
            const char* form;
            int below;
        } of_one[] = {{"{}μm", 500}, {"{}㎡", 100},   {"{}㎏/袋", 50},   {"№{}", 99},
                      {"{}‰", 9},    {"Ⅱ型 {}°", 90}, {"{}pcs/box", 500}};
        switch (random() % 5) {
        case 0:
            return fill("M{}×{}", number(24), number(200));
        case 1:
            return fill("Φ{}mm±0.{}", number(60), number(9));
        case 2:
            return fill("{}～{}℃", number(20), number(300));
        case 3:
            return fill("{}kΩ {}", number(100), QString("①②③④⑤").mid(static_cast<qsizetype>(random() % 5), 1));
        default:
            const auto& [form, below] = of_one[random() % std::size(of_one)];
            return random() % 4 == 0 ? fill("{}×{}×{}mm", number(900), number(900), number(90))
                                     : fill(form, number(below));
        }
    };

    const struct {
        const char* name;
        const char* encoding;
        const char* declaration;
        bool valid;
    } writings[] = {
        {"GBK", "GBK", "gbk", true},
        {"GBK, undeclared", "GBK", "", true},
        {"UTF-8", "UTF-8", "utf-8", true},
        {"UTF-8, undeclared", "UTF-8", "", true},
        {"UTF-8 with its mark", "UTF-8 BOM", "utf-8", true},
        {"UTF-16 with its mark", "UTF-16LE BOM", "UTF-16", true},
        {"GBK declared UTF-8", "GBK", "utf-8", false},
        {"UTF-8 declared GBK", "UTF-8", "gbk", false},
        {"the UTF-8 mark over GBK", "GBK BOM", "", false},
    };
    enum Kind { valid, mislabelled, two_encodings, damaged };
    const char* kind_names[] = {"valid", "mislabelled", "in two encodings", "damaged"};
    struct Count {
        int files = 0, wrong = 0, short_mislabelled = 0, short_read = 0, foreign_files = 0, foreign_wrong = 0;
    };
    std::map<QString, Count> counts;
    QStringList failures;
    const ScratchFolder folder;
    QElapsedTimer timer;
    timer.start();
    qint64 reading = 0;
    for (int round = 0; round < 3000; ++round) {
        const Layout& layout = layouts[random() % std::size(layouts)];
        const auto& writing = writings[random() % std::size(writings)];
        // A 航信 list has no declaration, so only a mark can be wrong about it.
        if (layout.is_text && writing.declaration[0] != '\0' && !writing.valid)
            continue;
        const QString encoding = writing.encoding;
        const bool in_gbk = encoding.startsWith("GBK");
        const bool plain = encoding == "GBK" || encoding == "UTF-8";
        const Kind kind = !writing.valid        ? mislabelled
                          : plain && chance(12) ? two_encodings
                          : plain && chance(12) ? damaged
                                                : valid;
        const bool goods = QString(layout.name).endsWith("goods");
        const bool traditional = chance(20);
        const bool foreign_only = chance(15);
        const int size = kind == two_encodings ? 2 + static_cast<int>(random() % 20)
                         : chance(45)          ? 1
                         : chance(80)          ? 2 + static_cast<int>(random() % 10)
                                               : 12 + static_cast<int>(random() % 300);
        QStringList names;
        holds_foreign = false;
        for (int tries = 0; names.size() < size && tries < 10 * size; ++tries) {
            QString made = foreign_only || chance(20) ? foreign_name()
                           : goods && chance(10)      ? part_number()
                                                      : chinese_name(traditional);
            if (goods && layout.name != QString("catalogue") && chance(50))
                made += "|" + specification();
            else if (QString(layout.name).endsWith("customers") && chance(50))
                made += "|" + (foreign_only ? pick(words["foreign"]) + " " + number(300)
                                            : pick(words["word"]) + "路" + number(300) + "号");
            // GBK lacks the letters of most scripts.
            if ((in_gbk || kind == two_encodings) && !encode_gbk_whole(made))
                continue;
            // The libraries keep one record of a name.
            const QString name = made.section('|', 0, 0);
            if (std::ranges::none_of(names, [&](const QString& other) { return other.section('|', 0, 0) == name; }))
                names << made;
        }
        if (names.size() < (kind == two_encodings ? 2 : 1))
            continue;
        // A name may hold a quotation mark (ארה"ב), which XML writes as an entity.
        QStringList pieces = layout.pieces(writing.declaration, layout.is_text ? names : xml_escaped(names));
        // Lists of XML often stand on one line.
        if (!layout.is_text && chance(15))
            for (QString& piece : pieces)
                piece.remove("\r\n");
        const QString text = pieces.join("");
        QByteArray bytes;
        int damaged_line = 0;
        QString expected = joined(names);
        if (kind == two_encodings) {
            // The head and the first records in one encoding, the rest in the other; the records of each part with
            // four Chinese characters or more, since one short value may read either way.
            const auto split = 2 + static_cast<qsizetype>(random() % (pieces.size() - 3));
            const QString first = pieces.mid(0, split).join(""), second = pieces.mid(split).join("");
            if (chinese_characters(names.mid(0, split - 1).join("")) < 4 ||
                chinese_characters(names.mid(split - 1).join("")) < 4)
                continue;
            const bool gbk_first = chance(50);
            bytes = encoded(first, gbk_first ? "GBK" : "UTF-8") + encoded(second, gbk_first ? "UTF-8" : "GBK");
        } else if (kind == damaged) {
            // One record loses a byte, or one changes to a byte that neither encoding has, so that it no longer
            // decodes.
            const auto record = 1 + static_cast<qsizetype>(random() % names.size());
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                QByteArray piece = encoded(pieces[i], encoding);
                if (i == record) {
                    QByteArray broken;
                    for (int tries = 0; tries < 20 && broken.isEmpty(); ++tries) {
                        const auto at = static_cast<int>(random() % piece.size());
                        if (static_cast<uchar>(piece[at]) < 0x80)
                            continue;
                        QByteArray candidate = piece;
                        if (chance(50))
                            candidate.remove(at, 1);
                        else
                            candidate[at] = '\xFF';
                        if (!decode_strictly(candidate, encoding))
                            broken = candidate;
                    }
                    if (broken.isEmpty())
                        break;
                    piece = broken;
                    damaged_line = 3 + static_cast<int>(record);
                    QStringList rest = names;
                    rest.removeAt(record - 1);
                    expected = joined(rest);
                }
                bytes += piece;
            }
            if (damaged_line == 0)
                continue;
        } else {
            bytes = encoding == "GBK BOM" ? "\xEF\xBB\xBF" + encode_gbk(text) : encoded(text, encoding);
        }
        // One folder for all, as a new one for each would take most of the time.
        if (goods)
            folder.rows("DELETE FROM spbm");
        const QString path = folder.put(layout.is_text ? "list.txt" : "list.xml", bytes);
        QString outcome;
        const qint64 before = timer.nsecsElapsed();
        try {
            outcome = layout.read(folder, path);
        } catch (const Refusal& refusal) {
            outcome = "refused: " + refusal.text();
        } catch (const Error& error) {
            outcome = "failed: " + error.text();
        }
        reading += timer.nsecsElapsed() - before;
        Count& count = counts[fill("{} {}, {}", layout.name, writing.name, kind_names[kind])];
        ++count.files;
        count.foreign_files += holds_foreign ? 1 : 0;
        const bool refused = outcome.startsWith("refused: ");
        bool right = false;
        switch (kind) {
        case valid:
            right = outcome.section(" | ", 0, 0) == expected;
            break;
        case mislabelled:
        case two_encodings:
            right = refused;
            break;
        case damaged:
            // A list of one record stores nothing, and is refused.
            right = layout.is_text ? (refused ? expected.isEmpty() : outcome.section(" | ", 0, 0) == expected) &&
                                         outcome.contains(fill("第{}行（不是有效的", damaged_line))
                                   : refused && !outcome.contains("两种编码");
            break;
        }
        if (kind == mislabelled && chinese_characters(text) < 4) {
            ++count.short_mislabelled;
            count.short_read += right ? 0 : 1;
        } else if (!right) {
            ++(holds_foreign ? count.foreign_wrong : count.wrong);
            if (failures.size() < 20)
                failures << fill("{} in {}, {}: {} → {}", layout.name, writing.name, kind_names[kind],
                                 joined(names).left(80), outcome.left(160));
        }
    }
    QStringList table;
    std::map<QString, Count> all;
    for (const auto& [name, count] : counts) {
        table << fill("{}: {} files, {} wrong; {} with foreign names, {} wrong; {} of {} short mislabelled ones read",
                      name, count.files, count.wrong, count.foreign_files, count.foreign_wrong, count.short_read,
                      count.short_mislabelled);
        Count& of_kind = all[name.section(", ", -1)];
        of_kind.files += count.files;
        of_kind.wrong += count.wrong;
        of_kind.foreign_files += count.foreign_files;
        of_kind.foreign_wrong += count.foreign_wrong;
        of_kind.short_mislabelled += count.short_mislabelled;
        of_kind.short_read += count.short_read;
    }
    int wrong = 0, foreign_wrong = 0;
    for (const auto& [kind, count] : all) {
        table << fill("all {}: {} files, {} wrong; {} with foreign names, {} wrong; {} of {} short mislabelled ones "
                      "read",
                      kind, count.files, count.wrong, count.foreign_files, count.foreign_wrong, count.short_read,
                      count.short_mislabelled);
        wrong += count.wrong;
        foreign_wrong += count.foreign_wrong;
    }
    std::cout << table.join('\n').toStdString() << "\n"
              << reading / 1000000 << " ms reading of " << timer.elapsed() << "\n";
    EXPECT_EQ(wrong + foreign_wrong, 0) << "TESKAR_SEED=" << seed << "\n" << failures.join('\n').toStdString();
}

} // namespace
} // namespace teskar::test
