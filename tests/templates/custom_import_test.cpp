/*
 * Runs the custom list import on small typed tables and compares its outcome text, or the rows
 * that reach table main, with expected strings. The fixture turns a table into a workbook, builds
 * a mapping from matching captions and explicit entries, and calls the import; a further step
 * writes the imported lines to the database and selects columns from them. Settings and the chosen
 * sheet and row are fixture state, so a test sets them before the call. The last test checks
 * mappings alone, without a workbook.
 */
#include "base/text.h"
#include "support/recording_sink.h"
#include "support/scratch_folder.h"
#include "support/testing.h"
#include "support/typed_sheets.h"
#include "support/typed_workbook.h"
#include "templates/custom_import.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;

constexpr auto succeeded = "导入自定义模板成功。";

/// How fields are mapped, by their names.
using Entries = std::vector<std::pair<const char*, FieldMapping>>;

class CustomImporting : public testing::Test {
protected:
    /// Maps each field whose caption is among the table's titles to that column, and then the entries.
    QString import(const QString& table, const Entries& entries = {})
    {
        const QString path = folder.path("list.xlsx");
        write_workbook(path, {typed_sheet(table)});
        // The titles come from the line that choice points at, so choice must be set before the
        // call. If the table has no such line, the titles are empty and no caption matches.
        return import_file(path, table.section('\n', choice.sheet_row, choice.sheet_row).split('|'), entries);
    }

    /// The same for a workbook that is already there, whose title row holds these titles.
    QString import_file(const QString& path, const QStringList& titles, const Entries& entries = {})
    {
        Mapping mapping;
        // The comparison is exact: a title typed with a space around it, such as "货物" in the first
        // test, has to be mapped by an entry.
        for (size_t field = 0; field < mapping.size(); ++field)
            if (titles.contains(main_fields[field].caption))
                mapping[field].title = main_fields[field].caption;
        // An entry replaces the field's whole mapping, including a title found by caption. An
        // entry for spmc with only a fixed value therefore cuts the field off from its column.
        for (const auto& [name, entry] : entries)
            mapping[field_index(name)] = entry;
        return import_custom_list({path, choice, mapping, Settings(config), folder}, imported, sink).text;
    }

    /// These columns of the imported lines as table `main` holds them, joined by ";"; or why there are none.
    QString lines(const QString& columns, const QString& table, const Entries& entries = {})
    {
        const QString outcome = import(table, entries);
        if (outcome != succeeded)
            return outcome;
        // A successful import leaves main empty and hands its lines over in imported. Without this
        // check, rows left from an earlier call could pass for new ones after the write below.
        EXPECT_THAT(folder.rows("SELECT id FROM main"), testing::IsEmpty()) << "the last list is still there";
        Database db = folder.open();
        write_main(db, imported);
        return folder.rows(fill("SELECT {} FROM main ORDER BY id", columns)).join(';');
    }

    ScratchFolder folder;
    Config config;
    SheetChoice choice;
    std::vector<MainRow> imported;
    RecordingSink sink;
};

TEST_F(CustomImporting, ReadsTheRowsBelowTheTitlesButNoTotals)
{
    // Rows count from zero, so 1 skips the heading 销售清单 and takes the second line as titles.
    choice.sheet_row = 1;
    // Of the six rows with content below the titles, two remain. The first loses its *水果* prefix
    // but keeps the space after it, and 1,200 and 13 become 1200 and 0.13. The subtotal, the blank
    // row, the row whose name is only a category and the 合计 with a tab inside are dropped, while
    // 合计： with its colon stays as a name.
    EXPECT_EQ(lines("id, djh, spmc, sl, hsdj, slv",
                    "销售清单\n单据号| 货物 |数量|含税单价|税率\n7|*水果* 苹果|1,200|2.5|13\n|小 计|见上\n\n"
                    "7|*分类*|1|1|13\n8|合计：||3|6%\n|合\t计|见上",
                    {{"spmc", {.title = "货物 "}}}),
              "1|7| 苹果|1200|2.5|0.13;2|8|合计：||3|0.06");
    EXPECT_THAT(sink.messages, testing::IsEmpty());
}

TEST_F(CustomImporting, FindsATitleAsThePreviewShowsItAndAsOlderMappingsSpellIt)
{
    // The title cell 2023 is typed as a number, and both spellings must find it. The 品名 cell
    // begins with an invisible byte order mark that the mapping lacks.
    for (const char* year : {"2023", "2023.0"})
        EXPECT_EQ(lines("spmc, bz", "2023|\uFEFF品名|税率\n旧款|笔|0",
                        {{"spmc", {.title = "品名"}}, {"bz", {.title = year}}}),
                  "笔|旧款");
}

TEST_F(CustomImporting, JoinsColumnsAndKeepsTheirNumbersWhole)
{
    // An empty cell between two filled ones still leaves its separator, hence the two spaces after
    // 北京市 in the first address. In the second row the empty first part leaves no space in front.
    // The account typed as 1e17 must come out with its digits written in full, not in exponent
    // form.
    EXPECT_EQ(lines("gfdzdh, gfyhzh",
                    "商品名称|税率|市|区|电话|账号\n笔|0|北京市||13800138000|1e17\n笔|0||海淀区|010-1234",
                    {{"gfdzdh", {.title = "市&区&电话"}}, {"gfyhzh", {.title = "市&账号"}}}),
              "北京市  13800138000|北京市 100000000000000000;海淀区 010-1234|");
}

TEST_F(CustomImporting, UsesFixedValuesWhereThereIsNoTitle)
{
    // The fixed name loses its category, line break and outer spaces. The pattern 支 does not
    // delete the fixed unit 支, and the quantity comes from its column although 9 is fixed too. The
    // row that reads 合计 is kept with quantity 3, because no field reads the 品名 column here.
    EXPECT_EQ(lines("spmc, jldw, sl, zklv, slv", "品名|数量\n笔|2\n合计|3",
                    {{"spmc", {.fixed = " *文具*钢\n笔 "}},
                     {"jldw", {.fixed = "支", .pattern = "支"}},
                     {"sl", {.title = "数量", .fixed = "9"}},
                     {"zklv", {.fixed = "5%"}},
                     {"slv", {.fixed = "13"}}}),
              "钢笔|支|2|0.05|0.13;钢笔|支|3|0.05|0.13");
}

TEST_F(CustomImporting, DeletesWhatAPatternMatches)
{
    // The cell holds a literal backslash and "u0041", not the letter A. \d also removes the
    // full-width ２, x* matches only empty runs and so removes nothing, and in the last case a
    // fixed value of one space is enough to leave the titled cell untouched by its pattern.
    const struct {
        const char* pattern;
        const char* left;
        const char* fixed = "";
    } cases[] = {
        {R"([\u4e00-\u9fa5])", R"(A1 ２\u0041)"}, {R"(\d)", R"(甲A 乙\u)"},     {" ", R"(甲A1乙２\u0041)"},
        {R"(\\u0041|^\U00007532)", "A1 乙２"},    {"x*", R"(甲A1 乙２\u0041)"}, {".", R"(甲A1 乙２\u0041)", " "}};
    // The quantity gets the same pattern, yet 12 must survive even \d: patterns do not touch this
    // number column.
    for (const auto& [pattern, left, fixed] : cases)
        EXPECT_EQ(lines("ggxh, sl", "商品名称|税率|规格型号|数量\n笔|0|甲A1 乙２\\u0041|12",
                        {{"ggxh", {"规格型号", fixed, pattern}}, {"sl", {"数量", "", pattern}}}),
                  QString(left) + "|12")
            << pattern;
}

TEST_F(CustomImporting, RefusesAPatternThatTheEngineGivesUpOn)
{
    // Each "a" doubles the ways to split the run, and the engine stops at its match limit before it comes to the "b".
    const QString name = QString(40, 'a') + "b删";
    EXPECT_EQ(import("商品名称|税率\n" + name + "|13", {{"spmc", {"商品名称", "", "(a|aa)+$|b"}}}),
              fill("“商品名称”列的正则“(a|aa)+$|b”不正确，请修改后，重新导入。\n"
                   "原因：在“{}”中查找时，正则引擎出错而中止（例如超出了回溯次数的限制）。",
                   name));
}

TEST_F(CustomImporting, FoldsANegativeAmountIntoTheSameSaleAbove)
{
    const QString titles = "商品名称|规格型号|税率|数量|含税单价|含税金额\n";
    // Folding subtracts the amount, clears the unit price and keeps the quantity of the line
    // above: 100 - 20 gives "10||80", not a quantity of 8. A 合计 row in between does not prevent
    // it, but blank rows, another specification or another rate do. The case 0.3 - 0.1 - 0.2 must
    // give exactly 0, which binary floating point would miss.
    const struct {
        const char* rows;
        const char* lines;
    } cases[] = {
        {"笔||13|10|10|100\n笔||13|-2|10|-20", "10||80"},
        {"笔||13|10|10|100.1\n合计\n笔||13|||-20.05\n笔||13|||-0.01", "10||80.04"},
        {"笔||13||10|100\n笔||13|||-20", "|10|80"},
        {"笔||13|10|10|100\n笔||13|||-100", "10||0"},
        {"笔||13|1||0.3\n笔||13|||-0.1\n笔||13|||-0.2", "1||0"},
        {"笔||13|10|10|100\n\n\n笔||13|||-20", "10|10|100;||-20"},
        {"笔||13|10|10|100\n笔|红|13|||-20", "10|10|100;||-20"},
        {"笔||13|10|10|100\n笔||6|||-20", "10|10|100;||-20"},
        {"笔||13|||-20\n笔||13|1|5", "||-20;1|5|"},
        {"笔||13|10|10\n笔||13|||-20",
         "表格第3行的“含税金额”是负数，但上一行明细的这一列为空，无法合并。\n请修改后，重新导入。"},
    };
    for (const auto& [rows, expected] : cases)
        EXPECT_EQ(lines("sl, hsdj, hsje", titles + rows), expected) << rows;

    // Only the amount that belongs to the price type is folded. With the default type, je stays as
    // 100 and -20; once the type is tax exclusive, the same rows give 80 and the fixed price 10 is
    // cleared.
    const QString net = "商品名称|税率|数量|金额\n笔|13|10|100\n笔|13||-20";
    EXPECT_EQ(lines("je", net), "100;-20") << "not the amount of the price type";
    config.djlx = PriceType::tax_exclusive;
    EXPECT_EQ(lines("dj, je", net, {{"dj", {.fixed = "10"}}}), "|80");
}

TEST_F(CustomImporting, SetsTheFlagsThatGoWithARate)
{
    // The sheet supplies 0 and 3 as its flags, so "0|3|" in a result means that they were left
    // alone. The number 0.01 replaces them only for hangxin and only when it comes from a cell; 1%
    // or a fixed 0.01 does not. 免税 sets its own flags from either source, unless is_match_slv is
    // on, as the last case shows for a fixed value.
    const struct {
        const char* cell; ///< none: the rate is fixed
        const char* fixed;
        Software kprj;
        bool is_match_slv;
        const char* line;
    } cases[] = {
        {" 免税 ", "", Software::hangxin, false, "1|1|免税|0"},
        {"0.01", "", Software::hangxin, false, "1|||0.01"},
        {"0.01", "", Software::baiwang, false, "0|3||0.01"},
        {"1%", "", Software::hangxin, false, "0|3||0.01"},
        {"不详", "", Software::hangxin, true, "|||0"},
        {nullptr, "0.01", Software::hangxin, false, "0|3||0.01"},
        {nullptr, " 免税", Software::hangxin, false, "1|1|免税|0"},
        {nullptr, "免税", Software::hangxin, true, "0|3||0"},
    };
    for (const auto& [cell, fixed, kprj, is_match_slv, line] : cases) {
        config.kprj = kprj;
        config.is_match_slv = is_match_slv;
        EXPECT_EQ(lines("syyhzcbz, lslbz, yhzcsm, slv",
                        fill("商品名称|优惠政策标识|零税率标识|税\n笔|0|3|{}", cell ? cell : ""),
                        {{"slv", {cell ? "税" : "", fixed}}}),
                  line)
            << (cell ? cell : fixed);
    }
}

TEST_F(CustomImporting, LeavesCodesToTheLibraryIfTheNamesComeFromTheSheet)
{
    const QString table = "商品名称|商品编码|税率\n笔|106|0";
    EXPECT_EQ(lines("spbm", table), "106");
    config.is_match_spbm = true;
    EXPECT_EQ(lines("spbm", table), "");
    // The entry removes the title of spmc, so the name is no longer read from the sheet and code
    // 106 is kept although is_match_spbm is still on.
    EXPECT_EQ(lines("spbm", table, {{"spmc", {.fixed = "笔"}}}), "106");
}

TEST_F(CustomImporting, CutsTextsAlikeForEveryInvoiceTypeAndFillsBuyersDown)
{
    config.kplx = InvoiceType::platform_ordinary;
    const QString text = QString("字").repeated(120);
    // SQLite's length counts characters here, not bytes, so the 120 characters are seen cut to 50,
    // 46, 11 and 115.
    EXPECT_EQ(lines("length(gfdzdh), length(spmc), length(jldw), length(bz), gfsh",
                    fill("购方地址电话|商品名称|计量单位|备注|购方税号|税率\n{0}|{0}|{0}|{0}|91-1|0", text)),
              "50|46|11|115|91-1");
    // The sheet holds a backslash and an n, which become a real line break. Empty buyer and remark
    // cells are filled separately: the third line takes 甲 from above but keeps its own remark 三.
    EXPECT_EQ(lines("gfmc, bz", "购方名称|备注|商品名称|税率\n甲|一\\n二|笔|0\n||纸|0\n|三|墨|0"),
              "甲|一\n二;甲|一\n二;甲|三");
}

TEST_F(CustomImporting, ARefusalSaysWhyAndLeavesTheLinesAsTheyWere)
{
    // Puts one line into main that must outlast the failed imports below.
    ASSERT_EQ(lines("spmc", "商品名称|税率\n旧|0"), "旧");
    const QString not_a_number = "自定义模板的\"{}\"列，数字类型错误：“{}”\n请修改后，重新导入。";
    const struct {
        const char* row;
        Entries entries;
        QString message;
    } cases[] = {
        {"笔|1|17", {}, "导入失败。原因：模板中税率:0.17不合法。"},
        {"笔|1|", {}, "【自定义模板】税率“”填写不正确，或未填写，请检查。"},
        {"笔|12a|13", {}, fill(not_a_number, "数量", "12a")},
        {"笔|1| 高 ", {}, fill(not_a_number, "税率", "高")},
        {"笔|1|13", {{"zk", {.title = "数量&税率"}}}, fill(not_a_number, "税率", "1 13")},
        {"笔|1|13", {{"zklv", {.fixed = "九折"}}}, fill(not_a_number, "折扣率", "九折")},
        {"笔|1|13", {{"slv", {.fixed = "高 "}}}, "【自定义模板】税率固定值“高 ”填写不正确，或未填写，请检查。"},
        {"笔|1|13", {{"zk", {.title = " 数量"}}}, "标题的设置，必须是唯一的。检查到存在重复项目：数量"},
        {"笔|1|13",
         {{"bz", {.title = "数量 &税率"}}},
         "custom_model_content 标题内容不合法，在表格标题中未找到。content:数量 "},
        {"笔|1|13",
         {{"bz", {.title = "注"}}},
         "在表格标题中发现重复的标题项:注。\n请修改表格，保证每个标题都是唯一的。"},
        {"笔|1|13", {{"spmc", {.title = " "}}}, "商品名称列为空，此列为必填项目，请先进行补充。"},
        {"笔|1|13", {{"spmc", {.title = "商品名称", .pattern = "(赠"}}}, "“商品名称”列的正则“(赠”不正确"},
        {"笔|1|13", {{"syyhzcbz", {.fixed = "2"}}}, "优惠政策标识2内容不正确，可选范围（空，0,1）"},
        {"笔|1|5", {{"kce", {.fixed = "800"}}}, "模板中包含扣除额，则自动拆分累加，必须设置为：不勾选。"},
        {"笔|1|1.5", {}, "1.5%税率的减按征收，"},
        {"合计|1|13", {}, "没有导入任何有效数据。请检查。"},
    };
    // The two columns titled 注 serve the duplicate title case and disturb no other, since a
    // repeated title is refused only when a mapping uses it.
    for (const auto& [row, entries, message] : cases)
        EXPECT_THAT(import(QString("商品名称|数量|税率|注|注\n") + row, entries), Holds(message));

    // Sheet and row numbers count from zero in the choice but from one in the messages, so 1 is
    // reported as 2.
    choice = {.sheet_num = 1};
    EXPECT_EQ(import("商品名称"), "excel模板中,不存在此页:2");
    choice = {.sheet_row = 1};
    EXPECT_EQ(import("商品名称"), "excel模板中,不存在此行。2");
    EXPECT_THAT(import_custom_list({folder.put("text.xls", "a,b"), {}, {}, Settings(), folder}, imported, sink).text,
                Holds("错误：请检查excel文件内容是否正常，表页和行号的设置是否正确。\n文件的内容是文本"));

    choice = {};
    // The import deletes the old lines from main, and this trigger makes that step fail. It stays
    // in the database, so it has to come after the other imports.
    folder.open().run("CREATE TRIGGER full BEFORE DELETE ON main BEGIN SELECT RAISE(FAIL, 'disk is full'); END");
    EXPECT_EQ(import("商品名称|税率\n新|0"), "disk is full");
    EXPECT_THAT(folder.rows("SELECT spmc FROM main"), ElementsAre("旧"));
}

TEST_F(CustomImporting, RefusesAFormulaWhoseResultTheFileDoesNotKeepInAColumnThatItReads)
{
    // openpyxl writes formulas without working them out.
    const QStringList titles{"商品名称", "税率", "含税金额", "折扣额", "其他"};
    const QString path = typed_workbook(folder,
                                        fill(R"([{}, ['笔', 0.13, 10, '=1+1', '=1+1'],
        ['合计', '', '=SUM(C2:C2)', '', ''], ['纸', 0.13, 5, 1, '']])",
                                             "['" + titles.join("','") + "']"),
                                        "formulas.xlsx");
    const QString refusal = "“{}”列第2行是公式，但文件中没有保存它的计算结果，无法读取。\n"
                            "请用Excel或WPS打开文件，保存后再导入。";
    // zk reads a formula without a stored result in the sheet's second row, so the import is
    // refused. For joined titles, the next message names the part that holds the formula, 其他, and
    // not the whole mapping.
    EXPECT_EQ(import_file(path, titles, {{"zk", {.title = "折扣额"}}}), fill(refusal, "折扣额"));
    EXPECT_EQ(import_file(path, titles, {{"bz", {.title = "商品名称&其他"}}}), fill(refusal, "其他"));
    EXPECT_EQ(import_file(path, titles), succeeded) << "neither a column that is not read nor a total";
}

TEST(MappingCheck, WantsAGoodsNameARateAndTwoOfPriceQuantityAndAmount)
{
    // The default price type wants hsdj or hsje, so dj with je fails until the type is tax
    // exclusive. A fixed value can stand in for a title, except for djh: with is_cflj off, a fixed
    // djh still brings the warning.
    const struct {
        const char* titles;
        const char* fixed;
        Config config;
        const char* outcome;
    } cases[] = {
        {"spmc slv sl hsje", "", {}, "(fine)"},
        {"sl", "spmc slv hsdj", {}, "(fine)"},
        {"spmc slv sl dj je", "", {}, "当前单价类型为：含税，"},
        {"spmc slv sl hsdj hsje", "", {.djlx = PriceType::tax_exclusive}, "当前单价类型为：不含税，"},
        {"slv sl hsje", "", {}, "商品名称是必填项目，"},
        {"spmc sl hsje", "", {}, "税率是必填项目，"},
        {"spmc sl hsje", "", {.is_match_slv = true}, "(fine)"},
        {"spmc slv sl hsje", "djh", {.is_cflj = false}, "(warning)对应标题未填写单据号，请勾选拆分累加。"},
        {"djh spmc slv sl hsje", "", {.is_cflj = false}, "(fine)"},
    };
    for (const auto& c : cases) {
        Mapping mapping;
        // The title is a mere placeholder, as no table is there to look it up in.
        for (const QString& name : QString(c.titles).split(' '))
            mapping[field_index(name.toStdString())].title = "列";
        for (const QString& name : QString(c.fixed).split(' ', Qt::SkipEmptyParts))
            mapping[field_index(name.toStdString())].fixed = "1";
        QString outcome;
        // A refusal arrives through the second callback, so the three possible outcomes end up in
        // one string.
        guarded(
            "{trace}",
            [&] {
                const auto warning = check_mapping(mapping, Settings(c.config));
                outcome = warning ? "(warning)" + *warning : "(fine)";
            },
            [&](const QString& refusal) { outcome = refusal; });
        EXPECT_THAT(outcome, Holds(c.outcome)) << c.titles;
    }
}

} // namespace
} // namespace teskar::test
