#include "output/main_checks.h"
#include "working_lines.h"

namespace teskar::test {
namespace {

using enum OutputKind;
constexpr auto passes = "(nothing thrown)";

struct MainChecks : testing::Test {
    QString verdict(const std::vector<MainRow>& lines, OutputKind kind, const Config& config = {})
    {
        store_lines(folder, lines);
        return error_of<Refusal>([&] { check_main_table(folder, Settings(config), kind); });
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
        const char* platform = files;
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

TEST_F(MainChecks, HoldsTheNetAmountAgainstTheLimitToTheCent)
{
    MainRow discounted = amount(100000);
    discounted.zk = 0.01_d;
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

TEST_F(MainChecks, NormalisesCodesOnlyForImportFilesAndKeepsThatAfterARefusal)
{
    const std::vector lines{pens_with(&MainRow::spbm, "106040102", ""),
                            pens_with(&MainRow::spbm, QString(pen_code) + '0')};
    verdict(lines, platform_workbooks);
    EXPECT_EQ(folder.rows("SELECT spbm,spbmjc FROM main"), QStringList({"106040102|", "10604010200000000000|"}));
    verdict(lines, import_files);
    EXPECT_EQ(folder.rows("SELECT spbm,spbmjc FROM main"), QStringList({"1060401020000000000|文具", "NULL|NULL"}));

    store_lines(folder, {pens_with(&MainRow::spbm, "106040102")});
    EXPECT_EQ(check_main_table(folder, Settings(), import_files).front().spbm, pen_code);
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
        EXPECT_THAT(message, Holds("商品编码。\n['A', 'B']"));
        EXPECT_EQ(folder.rows("SELECT spmc FROM main"), QStringList({"A", "B"}));
        EXPECT_EQ(folder.rows("SELECT spmc FROM shadow"), QStringList({"A", "B"}));
    }
}

} // namespace
} // namespace teskar::test
