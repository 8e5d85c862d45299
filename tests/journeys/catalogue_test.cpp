/*
 * Drives the window through searching the goods-code catalogue and handing out its codes. A
 * double-click on a catalogue row has one of three results: the code goes to a picked goods row,
 * to a working line of the main page or, when neither is waiting, to the clipboard. The tests set
 * up such a target, choose a code, then compare the messages, the current page and the stored
 * rows.
 */
#include "journeys/codes_journey.h"
#include "support/code_services.h"
#include "support/sales_lists.h"

#include <QClipboard>

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class CatalogueBrowser : public CodesJourney {
protected:
    // Columns of main_tableView. The inherited name_column and its neighbours number the goods
    // view instead, so the two sets must not be mixed.
    static constexpr int line_short_name_column = 9;
    static constexpr int line_name_column = 10;
    static constexpr int line_code_column = 13;

    QStringList search(const QString& keyword)
    {
        type(ui().keyword_lineEdit, keyword);
        press(ui().keyword_lineEdit, Qt::Key_Return);
        return column_texts(catalogue(), 2);
    }

    // The row counts in the view's present order, so after a sort or an import the same number can
    // mean other goods. The button leads to the catalogue page, with the goods waiting for a code.
    void pick_goods(int row)
    {
        open(Page::goods_codes);
        click_cell(goods(), row, name_column);
        click(ui().pushButton_26);
    }

    // CatalogueRow values are positions in the order of the fixture, so they name the right entry
    // only while the view is unsorted and unfiltered.
    QStringList choose_code(CatalogueRow row)
    {
        double_click_cell(catalogue(), row, 1);
        return messages();
    }

    /// The messages of importing a simple list, whose lines are "name|quantity|price with tax|rate".
    QString import_list(const QString& lines)
    {
        put_simple_list(folder, "商品名称|数量|单价|税率\n" + lines);
        open(Page::main);
        set_checked(ui().is_agree_checkBox, true);
        set_checked(ui().is_match_spbm_checkBox, true);
        click(ui().read_simple_data_pushButton);
        wait_for_job();
        return messages().join('\n');
    }
};

TEST_F(CatalogueBrowser, SearchesOrdersAndCopies)
{
    start_with({"运费||3010101020100000000"});
    open(Page::catalogue);
    screenshot(&window(), "catalogue");
    // The keyword is trimmed, here of a full-width space too, and matched without regard to case:
    // 稻谷 is found through its search words 大米 Rice.
    EXPECT_THAT(search("　rICE "), ElementsAre("稻谷"));
    // 汽油 matches by its name, 其他 only by its short name 石油制品.
    EXPECT_THAT(search("油"), ElementsAre("汽油", "其他"));
    EXPECT_THAT(search("2'"), ElementsAre("汽油"));
    EXPECT_THAT(messages(), IsEmpty());
    // Quotes count as plain text. Read as SQL, this keyword would match every row.
    EXPECT_THAT(search("' OR 1 OR spmc LIKE '"), IsEmpty());
    EXPECT_THAT(messages(), ElementsAre("未找到相关项目。\n请修改关键词后，再进行查询。"));

    type(ui().keyword_lineEdit, " ");
    click(ui().pushButton);
    click(ui().pushButton_41);
    EXPECT_EQ(column_texts(catalogue(), 2).value(0), "货运");
    click(ui().pushButton_3);
    EXPECT_THAT(run(ui().pushButton_2), ElementsAre("未选中任何行数据。"));
    // Rice is row 0 only in the fixture's order, so the code copied below also shows that 货运 no
    // longer comes first.
    EXPECT_THAT(choose_code(rice), ElementsAre("复制商品编码成功。"));
    EXPECT_EQ(QApplication::clipboard()->text(), "1010101010000000000");
}

TEST_F(CatalogueBrowser, ANewGoodsNameStopsTheImportUntilItsCodeIsChosen)
{
    start_with({});
    EXPECT_THAT(import_list("大米|2|109|0.09"), Holds("大米"));
    EXPECT_EQ(QApplication::clipboard()->text(), "大米");
    // The stopped import has already added 大米 to the library without a code, so the row is there
    // to be picked.
    pick_goods(0);
    EXPECT_EQ(current_page(), Page::catalogue);
    EXPECT_THAT(choose_code(rice), ElementsAre("设置成功。"));
    EXPECT_EQ(current_page(), Page::goods_codes);
    EXPECT_THAT(library(), ElementsAre("大米||1010101010000000000|谷物"));

    EXPECT_EQ(import_list("大米|2|109|0.09"), "数据读入成功。");
    // The price includes tax: 2 × 109 = 218 and 218 / 1.09 = 200, which leaves 18 as the tax.
    EXPECT_THAT(folder.rows("SELECT spbm, spbmjc, se FROM main"), ElementsAre("1010101010000000000|谷物|18"));
}

TEST_F(CatalogueBrowser, WithTheServiceANewGoodsNameGetsItsCodeUnaided)
{
    const CodeServices service;
    installation.smart_coding_url = service.url();
    start_with({});
    type(ui().lineEdit, CodeServices::username);
    type(ui().lineEdit_3, CodeServices::password);
    EXPECT_EQ(import_list("大米|2|109|0.09"), "数据读入成功。");
    EXPECT_THAT(folder.rows("SELECT spbm FROM main"), ElementsAre("1010101010000000000"));
    EXPECT_EQ(ui().label_5->text(), "99");
    EXPECT_THAT(library(), ElementsAre("大米||1010101010000000000|谷物"));
}

TEST_F(CatalogueBrowser, AListChangesNoGoodsThatItDidNotAskTheServiceAbout)
{
    const CodeServices service;
    // The list names only 怪东西, yet the answer offers coal's code for 丁已编码 and no code for 戊已编码.
    // Had either been applied, that row would differ in the library check below.
    service.answer_unasked(R"([["丁已编码",["1020101000000000000"]],["戊已编码",[]]])");
    installation.smart_coding_url = service.url();
    start_with({"丁已编码||1010101010000000000", "戊已编码||1070101990000000000"});
    type(ui().lineEdit, CodeServices::username);
    type(ui().lineEdit_3, CodeServices::password);
    EXPECT_THAT(import_list("怪东西|2|109|0.09"), Holds("怪东西"));
    EXPECT_THAT(library(), ElementsAre("丁已编码||1010101010000000000|谷物", "戊已编码||1070101990000000000|石油制品",
                                       "怪东西|||"));
}

TEST_F(CatalogueBrowser, TheCodeGoesToThePickedGoodsOrNowhere)
{
    const auto none_waits = ElementsAre("“商品编码”未选中任何行数据。\n请先切换到“商品编码”，选择一行。");
    start_with({"b", "c"});
    emit goods()->horizontalHeader()->sectionClicked(name_column);
    pick_goods(0);
    import_list("a|1|1|0.13"); // takes the picked row's place in the view
    open(Page::catalogue);
    // The code reaches b, now in row 1 behind a: the pick follows the goods and not the row
    // number, and a visit to the main page does not end it.
    choose_code(coal);
    EXPECT_THAT(column_texts(goods(), short_name_column), ElementsAre("", "煤炭", ""));

    pick_goods(0);
    // Returning to the goods page drops the pick. Coal is still selected in the catalogue, so the
    // message concerns the goods alone.
    open(Page::goods_codes);
    open(Page::catalogue);
    EXPECT_THAT(run(ui().pushButton_2), none_waits);

    pick_goods(2);
    folder.open().run("DELETE FROM spbm WHERE spmc = 'c'");
    EXPECT_THAT(run(ui().pushButton_2), none_waits);

    pick_goods(0);
    // This comes last because the triggers stay in force and refuse every later write to spbm.
    refuse_writes();
    EXPECT_THAT(run(ui().pushButton_2), ElementsAre(Holds("disk is full")));
}

TEST_F(CatalogueBrowser, AWorkingLineTakesTheChosenCode)
{
    start_with({"甲||3010101020100000000", "乙||3010101020100000000"});
    // Freight allows both 9% and 13%, so all three lines pass.
    ASSERT_EQ(import_list("甲|1|113|0.13\n乙|1|109|0.09\n乙|1|113|0.13"), "数据读入成功。");
    QTableView* lines = ui().main_tableView;
    double_click_cell(lines, 1, line_name_column);
    EXPECT_EQ(current_page(), Page::main);

    // Other goods that were picked earlier or later, and then left, get nothing.
    pick_goods(0);
    open(Page::main);
    double_click_cell(lines, 1, line_code_column);
    EXPECT_THAT(choose_code(coal), ElementsAre("设置成功。"));
    double_click_cell(lines, 1, line_short_name_column);
    pick_goods(0);
    open(Page::goods_codes);
    open(Page::catalogue);
    EXPECT_THAT(choose_code(rice), ElementsAre("设置成功。"));

    EXPECT_EQ(current_page(), Page::main);
    // Both 乙 lines take rice in place of coal. Rice allows only 9%, so the 13% line shows the
    // mismatch mark before its short name.
    EXPECT_THAT(column_texts(lines, line_short_name_column),
                ElementsAre("运输服务", "谷物", "【税率和编码不匹配】谷物"));
    EXPECT_EQ(lines->currentIndex().row(), 2);
    EXPECT_THAT(library(), ElementsAre("甲||3010101020100000000|", "乙||1010101010000000000|谷物"));
    // The last choice used up the waiting line, so a further double-click only copies.
    open(Page::catalogue);
    EXPECT_THAT(choose_code(petrol), ElementsAre("复制商品编码成功。"));
}

TEST_F(CatalogueBrowser, AGenerateAfterACodeIsChosenReportsTheLinesThatItWrote)
{
    start_with({});
    put_full_list(folder, "单据号|购方名称|商品名称|商品编码|数量|含税单价|税率\n"
                          "1|甲公司|甲|3010101020100000000|1|109|0.09\n2|乙公司|乙|1010101010000000000|1|218|0.09");
    open(Page::main);
    set_checked(ui().is_agree_checkBox, true);
    click(ui().read_data_pushButton);
    wait_for_job();
    ASSERT_THAT(messages(), ElementsAre("数据读入成功。"));
    // The catalogue has lost a code since, so that 生成 leaves only that line.
    folder.open().run("DELETE FROM spbmall WHERE spbm = '3010101020100000000'");
    EXPECT_THAT(run(ui().generate_xml_pushButton), ElementsAre(Holds("商品编码为空或无效")));

    double_click_cell(ui().main_tableView, 0, line_code_column);
    EXPECT_THAT(choose_code(rice), ElementsAre("设置成功。"));
    // The report covers this run alone: 109 / 1.09 = 100, and 9 of tax. With the 218 of 乙公司 from
    // the first run the total would be 327.
    EXPECT_THAT(run(ui().generate_xml_pushButton),
                ElementsAre(Holds("发票数量：1\n金额合计：100.00\n税额合计：9.00\n价税合计：109.00\n")));
    EXPECT_EQ(folder.names("导入文件").size(), 1);
}

} // namespace
} // namespace teskar::test
