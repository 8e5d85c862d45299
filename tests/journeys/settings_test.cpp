/*
 * Operates the settings widgets as a user would and compares three things: the config row in the
 * database, the values in window().settings() that the program works with, and the widgets after a
 * restart. The stored and the working value may differ on purpose, so several tests check both.
 * Answers to questions are queued before the click that asks them. messages() hands over what has
 * been shown since its last call, so each call also sets the starting point for the next check.
 */
#include "journeys/journey.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using SettingsTab = Journey;

TEST_F(SettingsTab, ANewDatabaseGetsTheFormsValues)
{
    start();
    // SELECT * pins the order of the columns as well as the defaults, so a new or moved column
    // changes this text.
    EXPECT_THAT(
        folder.rows("SELECT * FROM config"),
        ElementsAre(
            "1|Teskar||航信|专普|一般|0|50.0|含税|数量金额|0||0||0||10|95|100|数量取整|2000|1|0|0|0|A|B|1|0|8|1"));
    EXPECT_THAT(folder.rows("SELECT * FROM smart_spbm_config"), ElementsAre("1||"));
}

TEST_F(SettingsTab, EverySettingSurvivesARestart)
{
    start();
    choose(ui().kprj_comboBox, "百望");
    choose(ui().kplx_comboBox, "全电收购");
    choose(ui().qylx_comboBox, "小规模");
    // The blanks around the number are dropped before it is stored.
    type(ui().spbm_bbh_lineEdit, " 48.0 ");
    choose(ui().djlx_comboBox, "不含税");
    choose(ui().djsf_comboBox, "含税精准");
    choose(ui().fpbb_comboBox, "0.1");
    // The line break enters the name into the list, newest first. Choosing 张三 again then stores
    // index 1 of "李四,张三".
    type(ui().kpr_comboBox, "张三\n");
    type(ui().kpr_comboBox, "李四\n");
    choose(ui().kpr_comboBox, "张三");
    // The comma separates names in the stored list, so one typed inside a name is stored as the
    // full-width "，".
    type(ui().skr_comboBox, "王五,赵六");
    type(ui().fhr_comboBox, "钱七\n");
    // An empty name is an entry too: the list becomes "钱七," with index 1, and the working value is
    // a single blank.
    type(ui().fhr_comboBox, "");
    type(ui().fp_low_per_doubleSpinBox, "80.5");
    type(ui().fp_up_per_doubleSpinBox, "99.25");
    choose(ui().chaifen_leijia_mode_comboBox, "原数模式");
    type(ui().cflj_max_row_doubleSpinBox, "8");
    dialogs.answer_button("是");
    dialogs.answer_text("3");
    // The order matters: is_djhb needs splitting, which is on by default, so it must be clicked
    // before is_cflj switches that off. The first box takes the queued yes, is_djhb the queued
    // "3".
    for (QCheckBox* box :
         {ui().is_keep_djsl_checkBox, ui().is_djhb_checkBox, ui().is_cflj_checkBox, ui().is_match_gfxx_checkBox,
          ui().is_match_spbm_checkBox, ui().is_match_slv_checkBox, ui().is_no_oil_checkBox})
        click(box);
    ui().gfmc_label->setText("甲公司");
    ui().xfmc_label->setText("乙公司");
    open(Page::goods_codes);
    type(ui().lineEdit, "account");
    type(ui().lineEdit_3, "secret");
    // Drops the messages of the clicks so far, so that the check after the restart sees those of
    // the restart alone.
    messages();

    restart();
    EXPECT_THAT(messages(), IsEmpty());
    // Each start stores what its widgets show.
    EXPECT_THAT(folder.rows("SELECT * FROM config"),
                ElementsAre("1|Teskar||百望|全电收购|小规模|0|48.0|不含税|含税精准|1|李四,张三|0|王五，赵六|1|钱七,|"
                            "0.1|80.5|99.25|原数模式|8|0|1|1|1|甲公司|乙公司|0|1|3|0"));
    const Settings& settings = window().settings();
    EXPECT_THAT((QStringList{settings.kpr, settings.skr, settings.fhr}), ElementsAre("张三", "王五，赵六", " "));
    EXPECT_EQ(settings.smart_spbm_username, "account");
    EXPECT_EQ(settings.smart_spbm_password, "secret");
    EXPECT_EQ(ui().lineEdit->text(), "account");
    EXPECT_EQ(ui().lineEdit_3->text(), "secret");
}

TEST_F(SettingsTab, StoresTheRawChoiceAtOnceAndWorksWithTheDerivedOne)
{
    start();
    choose(ui().kprj_comboBox, "百望");
    choose(ui().kplx_comboBox, "电收");
    // The table keeps the choice as made and sgbz untouched. The invoice type and the "02" are
    // derived from it in memory.
    EXPECT_THAT(folder.rows("SELECT kplx,sgbz FROM config"), ElementsAre("电收|0"));
    EXPECT_EQ(window().settings().kplx, InvoiceType::electronic);
    EXPECT_EQ(window().settings().sgbz, "02");

    choose(ui().kplx_comboBox, "电子");
    choose(ui().kprj_comboBox, "Ukey");
    EXPECT_THAT(folder.rows("SELECT kprj,cflj_max_row FROM config"), ElementsAre("Ukey|2000"));
    // Under Ukey the program works with at most 100 rows here, while the stored 2000 stays as it
    // was.
    EXPECT_EQ(window().settings().cflj_max_row, 100);
}

TEST_F(SettingsTab, ALockedDatabaseIsReportedAndTheChoiceStillHolds)
{
    folder.open().run("INSERT INTO khbm (gfmc,gfsh) VALUES('B','91110000000000000B')");
    start();
    Database other = folder.open();
    other.run("BEGIN EXCLUSIVE");
    choose(ui().kplx_comboBox, "收购");
    // Ends the lock before the checks below read the same database.
    other.run("ROLLBACK");

    EXPECT_THAT(messages(), ElementsAre("get_config_from_interface error:database is locked"));
    EXPECT_THAT(folder.rows("SELECT kplx FROM config"), ElementsAre("专普"));
    // The failed write leaves the old type in the table, but the window already works with the new
    // one and still knows its seller.
    EXPECT_EQ(window().settings().sgbz, "1");
    EXPECT_EQ(window().settings().seller.xfsh, "91110000000000000B");
}

TEST_F(SettingsTab, ABadStoredValueCostsNoOther)
{
    start();
    // The values are changed while no window is open, so the next start is the first to read them.
    quit();
    folder.open().run("UPDATE config SET qylx=NULL, fp_low_per='many', kprj='百望', hbsw=2");
    folder.open().run("UPDATE smart_spbm_config SET username='account', password='not a cipher'");
    start();

    EXPECT_THAT(messages(), ElementsAre(Holds("get_config_from_database error:")));
    // The NULL and the text in a number column fall back to their defaults, 一般 and 95. The valid
    // values beside them survive, as does the user name next to an unreadable password.
    EXPECT_THAT(folder.rows("SELECT qylx,fp_low_per,kprj,hbsw,username FROM config,smart_spbm_config"),
                ElementsAre("一般|95|百望|2|account"));
}

TEST_F(SettingsTab, PricesAreDroppedOnlyAfterAYes)
{
    const QString warning = "即将去掉勾选，则发票结果不显示数量和单价！\n是否确认操作?";
    const QString restored = "已恢复发票中单价和数量的显示。";
    start();
    dialogs.answer_button("否");
    click(ui().is_keep_djsl_checkBox);
    dialogs.answer_cancel();
    click(ui().is_keep_djsl_checkBox);
    // No and cancel have the same effect: the box is ticked again, and a second message says so.
    EXPECT_THAT(messages(), ElementsAre(warning, restored, warning, restored));
    EXPECT_THAT(folder.rows("SELECT keep_djsl FROM config"), ElementsAre("1"));

    dialogs.answer_button("是");
    click(ui().is_keep_djsl_checkBox);
    EXPECT_THAT(messages(), ElementsAre(warning));
    EXPECT_THAT(folder.rows("SELECT keep_djsl FROM config"), ElementsAre("0"));
}

TEST_F(SettingsTab, MergingAsksUntilItsDigitsAreAWholeNumber)
{
    constexpr auto no_integer = "参数必须是整数。";
    constexpr auto too_many = "参数必须是0到27之间的整数：单价最多保留到小数点后27位。";
    const struct {
        QStringList answers;
        const char* stored;
        // How many answers draw too_many. The last answer is accepted, and the others draw
        // no_integer.
        int refused_as_too_many;
    } cases[] = {
        {{"2.5", "-1", "+1", "1 2", "20"}, "1|20", 0},
        {{"28", "400", "99999999999999999999", "２８", "27"}, "1|27", 4},
        {{" ０8 "}, "1|8", 0},
        {{"0"}, "1|0", 0},
        {{"x", "28", " "}, "1|0", 1},
    };
    start();
    for (const auto& [answers, stored, refused_as_too_many] : cases) {
        // Cleared first, so that the click below ticks the box and asks again.
        set_checked(ui().is_djhb_checkBox, false);
        for (const QString& answer : answers)
            dialogs.answer_text(answer);
        click(ui().is_djhb_checkBox);
        const QStringList shown = messages();
        EXPECT_EQ(shown.count(too_many), refused_as_too_many) << answers.last();
        EXPECT_EQ(shown.count(no_integer), answers.size() - 1 - refused_as_too_many) << answers.last();
        EXPECT_THAT(folder.rows("SELECT is_djhb,hbsw FROM config"), ElementsAre(stored)) << answers.last();
        // Skips the "1|" of the stored text and leaves the digits, as in "合并舍位20".
        EXPECT_EQ(ui().is_djhb_checkBox->text(), QString("合并舍位") + (stored + 2)) << answers.last();
    }
}

TEST_F(SettingsTab, MergingNeedsSplitting)
{
    start();
    // Splitting is on in a new database, so this click switches it off.
    click(ui().is_cflj_checkBox);
    click(ui().is_djhb_checkBox);
    EXPECT_THAT(messages(), ElementsAre("单据合并 功能，必须首先 勾选 “自动拆分累加”选项。"));
    EXPECT_THAT(folder.rows("SELECT is_cflj,is_djhb FROM config"), ElementsAre("0|0"));
}

} // namespace
} // namespace teskar::test
