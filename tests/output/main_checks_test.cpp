/*
 * Tests the check that stands between the working tables and the three kinds of output. Each case
 * stores its lines in a scratch folder, runs check_main_table and compares the text of the
 * Refusal, or a fixed text when nothing was thrown. The check also writes to the tables, by
 * normalising codes or removing lines, so several tests read main and shadow afterwards. It
 * accepts the list only if the mark stored with it equals the mark that the caller passes.
 */
#include "output/main_checks.h"
#include "working_lines.h"

namespace teskar::test {
namespace {

using enum OutputKind;
// This must be the exact text that error_of gives when nothing is thrown, since it is compared
// like any other message.
constexpr auto passes = "(nothing thrown)";

struct MainChecks : testing::Test {
    QString verdict(const std::vector<MainRow>& lines, OutputKind kind, const Config& config = {},
                    const Seller& seller = {})
    {
        // Storing also marks the list as own_list, which is why the check below gets past the
        // comparison of marks. The folder is shared by all cases of one test, and each call stores
        // its lines afresh.
        store_lines(folder, lines);
        return error_of<Refusal>([&] { check_main_table(folder, Settings(config, seller), kind, own_list); });
    }

    ScratchFolder folder;
};

MainRow amount(const Decimal& je, const QString& djh = "1")
{
    return pens_with(&MainRow::je, je, djh);
}

TEST_F(MainChecks, EachOutputRefusesWhatItCannotTake)
{
    const auto bad_rate =
        "表内含有无效税率，合法税率为：(0,0.01,0.015,0.02,0.03,0.05,0.06,0.09,0.1,0.13,0.16)，请检查。";
    const struct {
        std::vector<MainRow> lines;
        const char* files;
        // The defaults follow one another, so a case names a text only where it changes: with a
        // blank buyer name the files are refused, and the one "passes" after it holds for both the
        // platform workbooks and the paper lists.
        const char* platform = files;
        // Numbers 1 and 01 collide where numbers are padded with zeros, so paper lists accept
        // them. Numbers that differ in case, or that hold a path, are refused for import files and
        // paper lists, whose file names contain the number.
        const char* lists = platform;
    } cases[] = {
        {{}, "生成失败，表中无任何数据。"},
        {{pens(), pens("")}, "存在空白单据号，请补充完整，重新生成。"},
        {{pens_with(&MainRow::gfmc, "")}, "存在空白购方名称，请补充完整，重新生成。", passes},
        {{pens_with(&MainRow::spmc, "")}, "生成失败：存在空白商品名称，请补充完整，重新生成。"},
        {{pens_with(&MainRow::spbm, "9990000000000000000")}, "商品编码为空或无效", passes},
        {{pens_with(&MainRow::kce, 0.01_d)}, passes, "全电暂不支持此类清单excel。\n", "请点击“生成xml”。\n"},
        {{pens_with(&MainRow::slv, 0.17_d)}, bad_rate},
        {{pens_with(&MainRow::slv, 0.16_d), pens_with(&MainRow::slv, 0), pens_with(&MainRow::sl, 0)}, passes},
        {{pens("1"), pens("01")}, "单据号1和01补0后相同", "单据号1和01补0后相同", passes},
        {{pens("a1"), pens("A1")}, "单据号a1和A1只有大小写不同", passes, "单据号a1和A1只有大小写不同"},
        {{pens("1"), pens("2"), pens("1")}, "单据号1的商品行不连续"},
        {{pens("/../../x")}, "单据号/../../x含有", passes, "单据号/../../x含有"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(verdict(c.lines, import_files), Holds(c.files));
        EXPECT_THAT(verdict(c.lines, platform_workbooks), Holds(c.platform));
        EXPECT_THAT(verdict(c.lines, paper_lists), Holds(c.lists));
    }
}

TEST_F(MainChecks, ImportFilesTakeNoTextThatGbkCannotWrite)
{
    const auto list_advice = "请在清单或客户编码中删去这样的字符或换成GBK中有的字，重新导入后再生成。"
                             "生僻字无法替换的，这张发票请在开票软件中手工开具。";
    // Together with the next line this makes five bad fields. The message spells out the first,
    // with both of its characters, and counts the remaining four by field: address, remark, goods
    // name and specification.
    const MainRow rare = pens("7", [](MainRow& line) {
        line.gfmc = "北京😀𠀀科技有限公司";
        line.gfdzdh = "上海市㐀路1号";
        line.bz = "合同€123";
    });
    const MainRow second = pens("7", [](MainRow& line) {
        line.spmc = "螺丝𠀀钉";
        line.ggxh = "M6😀";
    });
    const Config electronic{.kplx = InvoiceType::electronic};
    // Fields of the goods are reported with their line number, those of the buyer without. The
    // seller's name matters only for the electronic type, as the paper file does not contain it,
    // and the payee's name is checked for paper as well.
    const struct {
        std::vector<MainRow> lines;
        Config config;
        Seller seller;
        const char* files;
    } cases[] = {
        {{rare, second},
         {},
         {},
         "生成失败：单据号7的购方名称“北京😀𠀀科技有限公司”中有GBK编码没有的字符“😀”（U+1F600）、“𠀀”（U+20000）。"
         "导入文件使用GBK编码，写不进这样的字符，发票上会缺字。\n"},
        {{rare, second}, {}, {}, "\n另有4处也有GBK中没有的字符。"},
        {{pens("7"), second}, {}, {}, "单据号7第2行的商品名称“螺丝𠀀钉”中有GBK编码没有的字符“𠀀”（U+20000）"},
        {{pens("7"), second}, {}, {}, list_advice},
        {{pens_with(&MainRow::djh, "1\uE000")},
         {},
         {},
         "生成失败：单据号“1\uE000”中有GBK编码没有的字符“\uE000”（U+E000）"},
        {{pens_with(&MainRow::yhzcsm, "a\u00A0b")},
         {},
         {},
         "优惠政策说明“a\u00A0b”中有GBK编码没有的字符“\u00A0”（U+00A0）"},
        {{pens_with(&MainRow::gfmc, "堃〇ㄅ·—é（有限）公司")}, {}, {}, passes},
        {{pens()}, electronic, {.xfmc = "𠀀科技"}, "生成失败：销方名称“𠀀科技”中有"},
        {{pens()}, electronic, {.xfmc = "𠀀科技"}, "请修改销方名称，再重新生成。"},
        {{pens()}, {}, {.xfmc = "𠀀科技"}, passes},
        {{pens()}, {.skr_list = {{"张𠀀"}}}, {}, "生成失败：收款人“张𠀀”中有"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(verdict(c.lines, import_files, c.config, c.seller), Holds(c.files));
        // These two outputs must accept every case above, because the limit comes from the
        // encoding of the import files.
        for (const OutputKind utf8 : {platform_workbooks, paper_lists})
            EXPECT_EQ(verdict(c.lines, utf8, c.config, c.seller), passes);
    }
}

TEST_F(MainChecks, HoldsTheNetAmountAgainstTheLimitToTheCent)
{
    MainRow discounted = amount(100000);
    discounted.zk = 0.01_d;
    // The limit is inclusive: 99999.99 at 100 percent and 95000.00 at 95. The first case adds up
    // to exactly 99999.99, so an inexact sum could wrongly exceed it. A discount counts before the
    // comparison: 100000 - 0.01 passes. In the last case both documents are over, and the message
    // names 10 although 2 is stored first.
    const struct {
        std::vector<MainRow> lines;
        double fp_up_per;
        const char* verdict;
    } cases[] = {
        {{amount(4095.07_d), amount(77405.82_d), amount(18499.10_d)}, 100, passes},
        {{amount(100000)}, 100, "生成失败！单据号1合计金额100000，超过发票上限99999.99。"},
        {{discounted}, 100, passes},
        {{amount(95000)}, 95, passes},
        {{amount(96000, "2"), amount(95000.01_d, "10")},
         95,
         "生成失败！单据号10合计金额95000.01，超过发票上限95000.0。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verdict(c.lines, import_files, {.fp_up_per = c.fp_up_per}), c.verdict);
}

TEST_F(MainChecks, EachOutputRefusesAListThatThisWindowHasNotImportedAndChangesNothing)
{
    // A mark that differs is reported before an empty table is, and an empty mark on one side is a
    // difference too. Two empty marks are equal, so the empty table is then what gets reported.
    const struct {
        std::vector<MainRow> lines;
        const char* stored_mark; ///< as the last change left it
        const char* window_mark;
        const char* verdict;
    } cases[] = {
        {{pens()}, own_list, "another import", list_of_another_window},
        {{pens()}, "", own_list, list_of_another_window},
        {{pens()}, own_list, "", list_of_another_window},
        {{}, "", own_list, list_of_another_window},
        {{}, "", "", "生成失败，表中无任何数据。"},
        {{pens_with(&MainRow::spbm, "106040102")}, own_list, own_list, passes},
    };
    for (const auto& [lines, stored_mark, window_mark, expected] : cases) {
        for (const OutputKind kind : {import_files, platform_workbooks, paper_lists}) {
            store_lines(folder, lines);
            Database db = folder.open();
            // This must come after store_lines, which sets own_list itself and would overwrite the
            // mark of the case.
            mark_working_list(db, stored_mark);
            const QStringList before = folder.rows("SELECT * FROM main UNION ALL SELECT * FROM shadow");
            EXPECT_EQ(error_of<Refusal>([&] { check_main_table(folder, Settings(), kind, window_mark); }), expected)
                << stored_mark << '/' << window_mark << '/' << static_cast<int>(kind);
            // This compares pointers, not texts. It works because the passing case takes its value
            // from the constant itself; a copy of the literal might not compare equal. The passing
            // case is left out because its short code is rewritten for import files.
            if (expected != passes) {
                EXPECT_EQ(folder.rows("SELECT * FROM main UNION ALL SELECT * FROM shadow"), before);
            }
        }
    }
}

TEST_F(MainChecks, NormalisesCodesOnlyForImportFilesAndKeepsThatAfterARefusal)
{
    // The blank document number makes the check refuse for either output, so both queries below
    // show what a refusal leaves behind.
    const std::vector lines{pens_with(&MainRow::spbm, "106040102", ""),
                            pens_with(&MainRow::spbm, QString(pen_code) + '0')};
    verdict(lines, platform_workbooks);
    EXPECT_EQ(folder.rows("SELECT spbm,spbmjc FROM main"), QStringList({"106040102|", "10604010200000000000|"}));
    verdict(lines, import_files);
    // The nine-digit code is filled up with zeros to 19 digits and gets its short name. The second
    // code has 20 digits and is not cut: both of its columns become NULL.
    EXPECT_EQ(folder.rows("SELECT spbm,spbmjc FROM main"), QStringList({"1060401020000000000|文具", "NULL|NULL"}));

    store_lines(folder, {pens_with(&MainRow::spbm, "106040102")});
    // The returned lines carry the normalised code too, so a caller need not read the table again.
    EXPECT_EQ(check_main_table(folder, Settings(), import_files, own_list).front().spbm, pen_code);
}

TEST_F(MainChecks, LeavesOnlyTheLinesWithoutACodeInTheWorkingTables)
{
    const auto uncoded = [](const char* name) {
        MainRow line = pens_with(&MainRow::spbm, "");
        line.spmc = name;
        return line;
    };
    for (const auto& [kind, blanks] : {std::pair(import_files, " "), std::pair(paper_lists, "         ")}) {
        const QString message = verdict({uncoded("A"), pens(), uncoded("B")}, kind);
        EXPECT_THAT(message, Holds(fill("重新导入。\n{}2.未勾选", blanks)));
        // The message lists the goods names of the lines without a code, and the coded line
        // between them is removed from both tables. What remains is just what still needs a code.
        EXPECT_THAT(message, Holds("商品编码。\n['A', 'B']"));
        EXPECT_EQ(folder.rows("SELECT spmc FROM main"), QStringList({"A", "B"}));
        EXPECT_EQ(folder.rows("SELECT spmc FROM shadow"), QStringList({"A", "B"}));
    }
}

} // namespace
} // namespace teskar::test
