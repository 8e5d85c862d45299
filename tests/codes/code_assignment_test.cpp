/*
 * Assigns a code to a product and checks the three places that it reaches: the invoice lines in
 * main, their copy in shadow, and the goods library. The fixture gives both line tables the same
 * rows and marks the working list as window A's, so a test can see whether the tables still agree
 * and whose list it is afterwards.
 */
#include "codes/code_assignment.h"
#include "library_fixture.h"
#include "storage/list_mark.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;

struct CodeAssignment : LibraryFixture {
    CodeAssignment()
    {
        add("大米");
        add(" 小麦");
        // Three lines of 小麦 differ only in their rate, one being blank, and one name has a
        // trailing blank. The 大米 line must stay as it is when 小麦 gets its code.
        db.run("INSERT INTO main (spmc, slv, spbm, spbmjc) VALUES "
               "('小麦 ', 0.13, '', ''), ('小麦', 0.015, '', ''), ('小麦', '', '', ''), ('大米', 0.09, '1', '别的')");
        db.run("INSERT INTO shadow SELECT * FROM main");
        mark_working_list(db, "A");
    }

    QString lines(const QString& table) const { return folder.rows("SELECT spbmjc FROM " + table).join(','); }
};

TEST_F(CodeAssignment, MarksTheLinesWhoseRateTheCodeDoesNotAllow)
{
    const struct {
        const char *zzssl, *short_names; // "!" stands for the marker
    } cases[] = {{"13% ", "谷物,!谷物,!谷物,别的"},
                 {"1.5%", "!谷物,谷物,!谷物,别的"},
                 {"免税、1.5%、13%", "谷物,谷物,!谷物,别的"},
                 {"不征税", "谷物,谷物,谷物,别的"}};
    // With "1.5%" only the 0.015 line goes unmarked. "不征税" holds no percentage, so no line is
    // marked, not even the one with a blank rate.
    for (const auto& [zzssl, short_names] : cases) {
        EXPECT_EQ(assign_to_lines(db, "小麦 ", {"1010101010000000000", "谷物", zzssl}, "A"), "");
        EXPECT_EQ(lines("main"), QString(short_names).replace('!', "【税率和编码不匹配】")) << zzssl;
        EXPECT_EQ(folder.rows("SELECT * FROM shadow"), folder.rows("SELECT * FROM main"));
    }
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM main WHERE spbm = '1010101010000000000'"), 3);
    EXPECT_THAT(library("spbm, spbmjc"), ElementsAre("|旧简称", "1010101010000000000|谷物"));
}

TEST_F(CodeAssignment, TheViewNeverShowsACodeThatTheFilesWouldNotGet)
{
    // The failing write to main must also leave shadow, the library and the mark as they were.
    refuse("UPDATE", "main", "小麦");
    EXPECT_THROW(assign_to_lines(db, "小麦", {"1010101010000000000", "谷物", "9%"}, "A"), Error);
    EXPECT_EQ(lines("shadow"), ",,,别的");
    EXPECT_THAT(library("spbm"), ElementsAre("", ""));
    EXPECT_THAT(folder.rows("SELECT mark FROM working_list"), ElementsAre("A"));
}

TEST_F(CodeAssignment, LinesChangedForAnotherWindowAreNoWindowsList)
{
    const struct {
        const char *own_mark, *spmc;
        bool still_a;
    } cases[] = {{"A", "小麦", true}, {"B", "大米", false}, {"", "大米", false}, {"B", "没有的", true}};
    // Window B changing 大米 takes the list away from A without making it B's. Where the name
    // matches no line, nothing has changed and A keeps its list.
    for (const auto& [own_mark, spmc, still_a] : cases) {
        mark_working_list(db, "A");
        assign_to_lines(db, spmc, {"1010101010000000000", "谷物", "9%"}, own_mark);
        EXPECT_EQ(holds_own_list(db, "A"), still_a) << own_mark << spmc;
        EXPECT_FALSE(holds_own_list(db, own_mark) && !still_a) << own_mark << spmc;
    }
}

} // namespace
} // namespace teskar::test
