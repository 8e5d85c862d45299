/*
 * Checks the rules for goods typed in by hand. spbm_change_item corrects the record it is given in
 * place and returns a complaint, empty when all is well, so the tests compare both the fields left
 * in the record and the text. set_blank_codes applies one code to many stored rows and is judged
 * by the library afterwards.
 */
#include "codes/goods_editor.h"
#include "library_fixture.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;
using GoodsRules = LibraryFixture;

TEST_F(GoodsRules, ReadsTypedRates)
{
    // A case that leaves out quoted has a null pointer there and expects no complaint.
    const struct {
        const char *typed, *stored, *quoted;
    } cases[] = {{"13%", "0.13"}, {"１３", "0.13"},     {"%13%%", "0.13"},   {" 0.130 ", "0.13"},  {"1.5", "0.015"},
                 {"1", "0.01"},   {"10", "0.1"},        {"0.0%", "0"},       {"-0", "0"},          {"免税", "免税"},
                 {"", ""},        {"7", "", "0.07"},    {"100", "", "1.0"},  {"0.17", "", "0.17"}, {"-13", "", "-13.0"},
                 {"%", "", "%"},  {"13％", "", "13％"}, {"abc%", "", "abc%"}};
    // Numbers from 1 up are read as percentages and smaller ones as fractions: "1.5" becomes
    // 0.015, while "0.17" stays 0.17. A refused rate is emptied in the record, and the complaint
    // quotes the value after conversion, so "7" appears as 0.07. Text that is no number is quoted
    // as typed.
    for (const auto& [typed, stored, quoted] : cases) {
        GoodsRecord record{.spmc = "大米", .slv = typed};
        const QString complaint = GoodsEditor(db).spbm_change_item(record).complaint;
        EXPECT_EQ(record.slv, stored) << typed;
        EXPECT_EQ(complaint, quoted ? QString("税率“%1”填写不正确，或未填写，请检查。").arg(quoted) : "") << typed;
    }
}

TEST_F(GoodsRules, ChecksCodesAgainstTheCatalogue)
{
    const struct {
        const char *typed, *stored, *complaint;
    } cases[] = {{" 107010199\u200b", "1070101990000000000|石油制品", ""},
                 {"1010101010000000000999", "1010101010000000000|谷物", ""},
                 {"", "|", ""},
                 {"1030101", "1030101|旧简称", ""}, // listed twice
                 {"999", "|", "错误：当前税收分类编码错误:\"9990000000000000000\"，请修改。"}};
    // Codes are brought to 19 digits by adding zeros or cutting the end. A code listed twice stays
    // as typed and keeps its short name, whereas an unknown one loses both, and the complaint
    // shows it at full length.
    for (const auto& [typed, stored, complaint] : cases) {
        GoodsRecord record{.spmc = "大米", .spbm = typed, .spbmjc = "旧简称"};
        EXPECT_EQ(GoodsEditor(db).spbm_change_item(record).complaint, complaint) << typed;
        EXPECT_EQ(record.spbm + '|' + record.spbmjc, stored);
    }
}

TEST_F(GoodsRules, AnEmptyCatalogueOnlyFillsTheCode)
{
    db.run("DELETE FROM spbmall");
    GoodsRecord record{.spmc = "大米", .spbm = "999", .spbmjc = "旧简称"};
    EXPECT_EQ(GoodsEditor(db).spbm_change_item(record).complaint, "");
    EXPECT_EQ(record.spbm + '|' + record.spbmjc, "9990000000000000000|旧简称");
}

TEST_F(GoodsRules, ComplainsOfEmptyAndRepeatedNames)
{
    add("大米");
    const struct {
        qint64 id;
        const char *typed, *stored, *complaint;
    } cases[] = {{1, "大米\t", "大米", ""},
                 {2, " 大米", "大米(1)", "错误：当前商品名称:\"大米\"重复或空白。请修改或删除。"},
                 {2, "　", "", "错误：当前商品名称:\"\"重复或空白。请修改或删除。"}};
    // Row 1 is 大米 itself, so its own name is no repeat. For row 2 the same name gets "(1)" and
    // still draws the complaint.
    for (const auto& [id, typed, stored, complaint] : cases) {
        GoodsRecord record{.id = id, .spmc = typed};
        EXPECT_EQ(GoodsEditor(db).spbm_change_item(record).complaint, complaint);
        EXPECT_EQ(record.spmc, stored);
    }
}

TEST_F(GoodsRules, BatchFillsOnlyTheBlankRowsThatItIsGiven)
{
    add("null", Value());
    add("blanks", " ");
    add("coded", "999");
    add("old rate", "", "0.17");
    add("not shown");
    // Row 5 is left out and must stay blank; 99 matches no row and must do no harm.
    const qint64 shown[] = {1, 2, 3, 4, 99};

    // Nothing is trimmed, filled up or cut before a refusal here: the leading blank and the 20
    // digits are both turned down.
    for (const char* wrong : {"999", " 107010199", "10701019900000000000"})
        EXPECT_EQ(error_of<Refusal>([&] { set_blank_codes(db, shown, wrong); }), "商品编码填写错误。") << wrong;
    // The row with rate 0.17 draws the complaint and still receives the code, but keeps its old
    // short name.
    EXPECT_THAT(set_blank_codes(db, shown, "107010199"), ElementsAre("税率“0.17”填写不正确，或未填写，请检查。"));
    EXPECT_THAT(library("spbm, spbmjc, slv"),
                ElementsAre("1070101990000000000|石油制品|", "1070101990000000000|石油制品|", "999|旧简称|",
                            "1070101990000000000|旧简称|0.17", "|旧简称|"));
}

} // namespace
} // namespace teskar::test
