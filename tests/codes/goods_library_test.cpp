/*
 * Exercises the operations that work on the whole goods library: repairing codes, clearing and
 * unifying groups of them, counting their use, and replacing all goods. Each test adds its rows
 * through the fixture, runs the operation and compares the columns in id order.
 */
#include "codes/goods_library.h"
#include "library_fixture.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;
using GoodsLibrary = LibraryFixture;

TEST_F(GoodsLibrary, RepairFitsCodesAndTakesShortNamesFromTheCatalogue)
{
    EXPECT_FALSE(repair_goods(db));
    add("short", "107010199");
    add("long", "10101010100000000001234");
    add("padded", "　1010101010000000000  ");
    add("listed twice", "1030101");
    add("unknown", "9999999999999999999");
    add("blanks", "   ");
    add("empty");
    add("null", Value());

    // Codes are first brought to 19 digits and then looked up. The twice-listed code takes 面粉, the
    // first of its two entries, and rows with an unknown or blank code end with NULL in both
    // columns.
    EXPECT_TRUE(repair_goods(db));
    EXPECT_THAT(library("spbm, spbmjc"),
                ElementsAre("1070101990000000000|石油制品", "1010101010000000000|谷物", "1010101010000000000|谷物",
                            "1030101000000000000|面粉", "NULL|NULL", "NULL|NULL", "NULL|NULL", "NULL|NULL"));
}

TEST_F(GoodsLibrary, RepairErasesNothingWhileTheCatalogueIsEmpty)
{
    db.run("DELETE FROM spbmall");
    add("short", "107010199");
    add("empty");
    // The length is still put right, but with no catalogue to look in, neither codes nor short
    // names may be erased.
    repair_goods(db);
    EXPECT_THAT(library("spbm, spbmjc"), ElementsAre("1070101990000000000|旧简称", "|旧简称"));
}

TEST_F(GoodsLibrary, ClearsMineralsAndUnifiesOil)
{
    add("coal", "1020101000000000000");
    add("rare earth", "1080310010000000000");
    add("102 further in", "3010101020100000000");
    add("petrol", "1070101010100000000");
    add("blank before", Value());

    // The 3 includes "blank before", which had no code to begin with. "102 further in" keeps its
    // code, as only the leading digits decide.
    EXPECT_EQ(clear_mineral_codes(db), 3);
    unify_oil_codes(db);
    EXPECT_THAT(library("spbm"), ElementsAre("", "", "3010101020100000000", "1070101990000000000", "NULL"));
    EXPECT_THAT(uncoded_goods_names(db), testing::UnorderedElementsAre("coal", "rare earth", "blank before"));
}

TEST_F(GoodsLibrary, CountsTheCommonCodesAndKeepsOlderCounts)
{
    // No goods use 煤炭, so its 7 has to survive the count.
    db.run("UPDATE spbmall SET count = 7 WHERE spbmjc = '煤炭'");
    add("a", "1010101010000000000");
    add("b", "1010101010000000000");
    add("c", "1070101990000000000");
    add("d");
    count_common_codes(db);
    EXPECT_THAT(folder.rows("SELECT spbmjc, count FROM spbmall WHERE count > 0"),
                ElementsAre("谷物|2", "煤炭|7", "石油制品|1"));
}

TEST_F(GoodsLibrary, AnImportThatFailsHalfwayChangesNothing)
{
    add("a", "1010101010000000000");
    // The trigger lets "a" in and stops "b", by which time the old row has been replaced; its code
    // coming back shows that everything was undone.
    refuse("INSERT", "spbm", "b");
    const Goods goods[] = {{.spmc = "a"}, {.spmc = "b"}};
    EXPECT_THAT(error_of([&] { replace_goods(db, goods); }), Holds("disk is full"));
    EXPECT_THAT(library("id, spbm"), ElementsAre("1|1010101010000000000"));
}

} // namespace
} // namespace teskar::test
