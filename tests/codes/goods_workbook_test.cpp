/*
 * Takes the goods library out to workbooks and back in. Files written here are read by Python's
 * spreadsheet libraries and imported again, and sheets built by typed_workbook show how the
 * importer treats the library layout, the batch-match layout and anything else. The last test
 * imports in a second process that is killed at chosen moments, and checks through the shared
 * database file that the import took effect wholly or not at all.
 */
#include "base/text.h"
#include "codes/goods_workbook.h"
#include "library_fixture.h"
#include "sheets/workbook_writer.h"
#include "support/outside_programs.h"
#include "support/typed_workbook.h"

#include <QRandomGenerator>

#include <iostream>

namespace teskar::test {
namespace {

using testing::ElementsAre;

struct GoodsWorkbook : LibraryFixture {
    QString workbook(const QString& rows) const { return typed_workbook(folder, rows); }
};

TEST_F(GoodsWorkbook, IsReadBySpreadsheetProgramsAndComesBackTheSame)
{
    // "010" must keep its leading zero, and "=1+1" must stay a name and not become a formula.
    const Goods goods[] = {
        {"运费", "0.09", "010", "次", "12.5", "3010101020100000000", "运输服务", "1", "3", "简易征收"},
        {.spmc = "=1+1"}};
    // The import repairs what it stores, so the goods are repaired here too; otherwise the blank
    // code of the second row could differ between the two states.
    replace_goods(db, goods, Repair::yes);
    const QStringList before = library("*");

    for (const QString name : {"goods.xls", "goods.xlsx"}) {
        write_goods_workbook(db, folder.path(name));
        // The script puts "#" before numeric cells, which shows that the price and the two marks
        // are written as numbers, while the rate and the code are text.
        EXPECT_EQ(
            run_python(R"(
import sys, openpyxl, xlrd
if sys.argv[1].endswith('x'):
    rows = list(openpyxl.load_workbook(sys.argv[1])['商品编码'].values)
else:
    sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_name('商品编码')
    rows = [sheet.row_values(r) for r in range(sheet.nrows)]
for row in rows:
    print(*('#%g' % v if isinstance(v, (int, float)) else v or '' for v in row), sep='|'))",
                       {folder.path(name)}),
            "商品名称|税率|规格型号|计量单位|单价|商品编码|商品编码简称|税收优惠政策标志|零税率标志|优惠政策说明\n"
            "运费|0.09|010|次|#12.5|3010101020100000000|运输服务|#1|#3|简易征收\n"
            "=1+1|||||||||\n");
        db.clear_table("spbm");
        import_goods_workbook(db, folder.path(name));
        EXPECT_EQ(library("*"), before) << name;
    }
}

TEST_F(GoodsWorkbook, TheBatchMatchSheetSetsOnlyCodesAndRates)
{
    const Goods stored[] = {{"免税米", "0.09", "5kg", "袋", "30", "1010112010000000000", "蔬菜", "1", "1", "免税"},
                            {"运费", "0.09", "整车", "次", "100", "3010101020100000000", "运输服务", "0", "", ""},
                            {"面粉", "0.09", "", "", "", "1010101020000000000", "谷物", "", "", ""},
                            {"大米", "免税", "", "", "", "1010101010000000000", "谷物", "1", "", "免税"}};
    replace_goods(db, stored);
    // The repair then only brings the codes to their length, and keeps the short names that are there.
    db.clear_table("spbmall");
    // A blank cell carries no code or rate, and a code given short is the stored one all the same.
    import_goods_workbook(db, workbook("[[' 商品名称', '税收分类编码'],"
                                       " ['免税米', 1010101010000000000.0, '', '', 0],"
                                       " ['运费', '3010101020100000000', '', '', 0.09],"
                                       " ['面粉', 101010102, '', '', ''],"
                                       " ['大米', '', '', '', ''],"
                                       " ['柴油', 107010199, 'x', 'y', '13%']]"));
    // Row 1 gets a new code and so loses its short name, 蔬菜, while its other columns stay. Rows 2
    // and 3 are given the code they already had and keep theirs. 柴油 is not in the library and is
    // added; its x and y are ignored.
    EXPECT_THAT(library(all_columns), ElementsAre("1|免税米|0|5kg|袋|30|1010101010000000000||1|1|免税",
                                                  "2|运费|0.09|整车|次|100|3010101020100000000|运输服务|0||",
                                                  "3|面粉|0.09||||1010101020000000000|谷物|||",
                                                  "4|大米|免税||||1010101010000000000|谷物|1||免税",
                                                  Holds("|柴油|13%||||1070101990000000000||||")));
}

TEST_F(GoodsWorkbook, RefusesAFormulaWhoseResultTheFileDoesNotKeep)
{
    const Goods stored[] = {{.spmc = "运费", .slv = "0.09"}};
    replace_goods(db, stored);
    const QString library_head = "['商品名称', '税率', '规格型号', '计量单位', '单价', '商品编码', '商品编码简称', "
                                 "'税收优惠政策标志', '零税率标志', '优惠政策说明']";
    // Rows are counted with the title row as row 1, so the formula for 纸 is in row 3.
    const struct {
        QString rows;
        const char* refusal;
    } cases[] = {
        {"[" + library_head + ", ['运费', 0.09], ['纸', 0.13, '', '', '', '=1+1']]", "“商品编码”列第3行是公式"},
        {"[['商品名称', '税收分类编码'], ['运费', '3010101020100000000', '', '', '=1/100']]", "“税率”列第2行是公式"},
    };
    for (const auto& [rows, refusal] : cases) {
        // openpyxl writes formulas without working them out.
        EXPECT_THAT(error_of<Refusal>([&] { import_goods_workbook(db, typed_workbook(folder, rows, "goods.xlsx")); }),
                    Holds(refusal));
    }
    // A refusal stores nothing: 纸 was not added, and 运费 did not get the code that stood beside the
    // formula.
    EXPECT_THAT(library("spmc, slv, spbm"), ElementsAre("运费|0.09|"));
}

TEST_F(GoodsWorkbook, RefusesOtherSheets)
{
    for (const char* rows : {"[]", "[['编码', '商品名称', '税率']]", "[['商品名称', '税率', '规格型号']]"})
        EXPECT_THAT(error_of<Refusal>([&] { import_goods_workbook(db, workbook(rows)); }), Holds("请检查模板标题"))
            << rows;
    // The titles are accepted here, but the sheet ends before column E, where this layout has its
    // rate.
    EXPECT_THAT(error_of([&] { import_goods_workbook(db, workbook("[['商品名称', '税收分类编码'], ['a', '1']]")); }),
                Holds("E列"));
    EXPECT_THAT(library("id"), testing::IsEmpty());
}

// Set only for the second process; its value is the folder that both processes share.
constexpr auto victim_folder_variable = "TESKAR_GOODS_WORKBOOK_FOLDER";
constexpr auto importing_mark = "importing";
constexpr auto imported_mark = "imported";

/// Runs the victim on the workbook of the folder, and kills it that long after it has begun. Returns how long the
/// import took, or nothing if it was killed before its end.
std::optional<qint64> import_in_a_victim(const ProgramFolder& folder, std::optional<qint64> kill_after_us)
{
    // The time is taken between the two marks that the copy prints, so its start-up is not part of
    // it.
    return time_work_of_a_copy({{victim_folder_variable, folder.root()}}, importing_mark, imported_mark, kill_after_us);
}

TEST_F(GoodsWorkbook, IsStoredAndRepairedInOneTransactionThoughTheProgramIsKilled)
{
    // The copy has to branch off before anything else and return, or it would start copies of its
    // own. It works on the shared folder, not on the one its fixture made.
    if (qEnvironmentVariableIsSet(victim_folder_variable)) {
        const ProgramFolder shared(qEnvironmentVariable(victim_folder_variable));
        Database victim_db(shared.database());
        // std::endl flushes, so the waiting process sees the mark at once and not when the buffer
        // happens to fill.
        std::cout << importing_mark << std::endl;
        import_goods_workbook(victim_db, shared.path("goods.xlsx"));
        std::cout << imported_mark << std::endl;
        return;
    }

    // Codes of ten digits, which the repair brings to nineteen and gives their short names.
    constexpr int goods_count = 20'000;
    NewSheet library{.name = "商品编码",
                     .rows = {{"商品名称", "税率", "规格型号", "计量单位", "单价", "商品编码", "商品编码简称",
                               "税收优惠政策标志", "零税率标志", "优惠政策说明"}}};
    NewSheet batch_match{.name = "批量匹配", .rows = {{"商品名称", "税收分类编码", "", "", "税率"}}};
    for (int number = 1; number <= goods_count; ++number) {
        const QString name = fill("货{}", number);
        library.rows.push_back({name, "0.09", "", "", "", "1010101010"});
        batch_match.rows.push_back({name, "1010101010", "", "", "0.09"});
    }
    // DISTINCT folds all 20,000 rows into one line when they agree, so a half-finished import
    // would show up as an additional or different line.
    const auto codes = [&] { return folder.rows("SELECT DISTINCT spbm, spbmjc FROM spbm"); };

    for (const NewSheet* sheet : {&library, &batch_match}) {
        write_workbook(folder.path("goods.xlsx"), {*sheet});
        // Needed before every run, because a finished import leaves the rows in their final state.
        const auto prepare = [&] {
            db.clear_table("spbm");
            // The batch-match sheet gives stored names their codes.
            if (sheet == &batch_match)
                db.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO spbm (spmc) SELECT '货' || i FROM n",
                       goods_count);
        };
        prepare();
        const QStringList before = codes();
        // The undisturbed run gives both the time to spread the kills over and the final state to
        // compare with.
        qint64 duration_us = import_in_a_victim(folder, std::nullopt).value();
        const QStringList after = codes();
        EXPECT_THAT(after, ElementsAre("1010101010000000000|谷物")) << sheet->name;

        // One kill in each of six equal shares of the work. One that comes too late does not count.
        constexpr int kills = 6;
        int done = 0;
        for (int tries = 0; done < kills && tries < 20; ++tries) {
            prepare();
            // With two kills done, a random 0.5 and a duration of 600,000 µs, the moment is 2.5 /
            // 6 of it, or 250,000 µs.
            const auto moment =
                qint64((done + QRandomGenerator::global()->generateDouble()) / kills * double(duration_us));
            // A result means that the import ended before the kill. The assumed duration then
            // shrinks, say from 600,000 to 480,000 µs, and the same share is tried again.
            if (import_in_a_victim(folder, moment)) {
                duration_us = duration_us * 4 / 5;
                continue;
            }
            ++done;
            // The final state is allowed as well, since the kill can fall between the commit and
            // the printed mark.
            EXPECT_THAT(codes(), testing::AnyOf(before, after))
                << sheet->name << " killed " << moment << " µs after it began";
        }
        // Fails if twenty tries did not bring six real kills, as the checks above would then have
        // proved too little.
        EXPECT_EQ(done, kills) << sheet->name;
    }
}

} // namespace
} // namespace teskar::test
