/*
 * Writes rows straight into the working table, opens the preview page and compares its grid,
 * totals and labels with figures worked out by hand. SetUp starts the program, and preview() then
 * stands in for an import: it commits the rows on a connection of its own before the preview page
 * opens. The readers grid(), totals() and buyer() look at the widgets of the document now shown,
 * so a test about another document has to page to it first. Messages are collected by the journey
 * and compared in the order in which they appeared.
 */
#include "journeys/journey.h"
#include "storage/list_mark.h"
#include "storage/main_row.h"

#include <QStyledItemDelegate>

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The quantity is 1, so the unit price can equal the amount. The buyer's name carries the document
// number, which lets a test tell from buyer() which document is on show.
MainRow line(const QString& djh, const Decimal& je = 100, const Decimal& se = 13, const Decimal& slv = 0.13_d)
{
    return {.djh = djh,
            .gfmc = "购方" + djh,
            .spbmjc = "谷物",
            .spmc = "小麦",
            .ggxh = "一级",
            .jldw = "吨",
            .sl = 1,
            .slv = slv,
            .dj = je,
            .je = je,
            .se = se};
}

class Preview : public Journey {
protected:
    void SetUp() override { start(); }

    void preview(const std::vector<MainRow>& lines)
    {
        // Leaves the preview page first, so that a second call in the same test enters it anew and
        // reads the new rows.
        open(Page::main);
        Database db = folder.open();
        Transaction transaction(db);
        write_main(db, lines);
        transaction.commit();
        open(Page::preview);
    }

    QStringList grid() { return row_texts(ui().preview_tableView); }
    QStringList totals()
    {
        // Net amount, tax, gross amount, and the gross amount in words.
        return {ui().label_75->text(), ui().label_77->text(), ui().label_74->text(), ui().label_72->text()};
    }
    QString buyer() { return ui().label_30->text(); }
};

TEST_F(Preview, TotalsADocumentAfterItsDiscount)
{
    folder.open().run("INSERT INTO khbm (gfmc,gfsh) VALUES('B','91110000000000000B')");
    type(ui().kpr_comboBox, "张三");
    MainRow discounted = line("1", 200, 26);
    // The discount includes tax: 22.60 / 1.13 = 20.00 net and 2.60 tax. It gets a grid row of its
    // own below its line, without quantity or price.
    discounted.hszk = 22.60_d;
    preview({line("1"), line("2"), discounted});
    screenshot(&window(), "preview");

    EXPECT_THAT(grid(), ElementsAre("*谷物*小麦|一级|吨|1|100|100.00|13%|13.00",
                                    "*谷物*小麦|一级|吨|1|200|200.00|13%|26.00", "*谷物*小麦|||||-20.00|13%|-2.60"));
    // 100 + 200 - 20 = 280 and 13 + 26 - 2.60 = 36.40. Line "2" is another document, so it adds to
    // the page count but not to these sums.
    EXPECT_THAT(totals(), ElementsAre("280.00", "36.40", "316.40", "叁佰壹拾陆元肆角整"));
    EXPECT_EQ(ui().label_23->text(), "总2页");
    EXPECT_EQ(ui().label_55->text(), "2024-01-02");
    EXPECT_EQ(ui().label_37->text(), "91110000000000000B");
    EXPECT_EQ(ui().label_46->text(), "张三[实际登录开票软件的用户名]");
}

TEST_F(Preview, RoundsInclusiveDiscountsInTheTotalsAndExclusiveOnesByLine)
{
    // Without tax, each discount of 0.04 is 0.0354; with tax on top, its tax is 0.0052.
    MainRow discounted = line("1");
    // Both fields are set because the price type chosen on the main page decides which of them
    // counts.
    discounted.hszk = discounted.zk = 0.04_d;
    const std::vector<MainRow> lines(3, discounted);
    preview(lines);
    // Rounded once: 300 - 3 * 0.0354 = 299.89. Rounding each discount to 0.04 first would give
    // 299.88.
    EXPECT_THAT(totals().mid(0, 3), ElementsAre("299.89", "38.99", "338.88"));

    open(Page::main);
    choose(ui().djlx_comboBox, "不含税");
    preview(lines);
    // Rounded by line: each tax of 0.0052 becomes 0.01, so 39 - 0.03 = 38.97. Rounding only the
    // sum would give 38.98.
    EXPECT_THAT(totals().mid(0, 3), ElementsAre("299.88", "38.97", "338.85"));
}

TEST_F(Preview, WritesRatesAndFiguresAsTheInvoiceDoes)
{
    MainRow exempt = line("1", 50, 0, 0);
    exempt.syyhzcbz = exempt.lslbz = "1";
    exempt.yhzcsm = "免税";
    exempt.hszk = 5;
    // A quantity of 0 leaves quantity and price blank. Its zero rate reads 0% with a tax of 0.00,
    // whereas the exempt line shows its exemption text and ***.
    MainRow no_quantity = line("1", 1234567.5_d, 0, 0);
    no_quantity.sl = 0;
    preview({exempt, no_quantity, line("1", 0.125_d, 0.125_d, 0.015_d), line("1", 1, 0.135_d, 0.1_d)});
    EXPECT_THAT(grid(),
                ElementsAre("*谷物*小麦|一级|吨|1|50|50.00|免税|***", "*谷物*小麦|||||-5.00|免税|***",
                            "*谷物*小麦|一级|吨|||1234567.50|0%|0.00", "*谷物*小麦|一级|吨|1|0.125|0.12|1.5%|0.12",
                            "*谷物*小麦|一级|吨|1|1|1.00|10%|0.14"));
    // The grid shows 0.125 as 0.12, but the totals count it as 0.13: 50 - 5 + 1234567.50 + 0.13 +
    // 1 = 1234613.63 net, and 0.13 + 0.14 = 0.27 tax.
    EXPECT_THAT(totals().mid(0, 2), ElementsAre("1234613.63", "0.27"));

    open(Page::main);
    // The answer must be queued before the click, since clearing the box asks for confirmation.
    dialogs.answer_button("是");
    click(ui().is_keep_djsl_checkBox);
    preview({line("1")});
    EXPECT_THAT(grid(), ElementsAre("*谷物*小麦|一级|吨|||100.00|13%|13.00"));
}

TEST_F(Preview, DoesNotShowAMissingRateAsZero)
{
    MainRow unpriced = line("1");
    // An empty Figure is not a rate of 0, which is valid and shown as 0%. The missing rate stops
    // the whole preview, so the grid stays empty.
    unpriced.slv = Figure();
    preview({unpriced});
    EXPECT_THAT(messages(), ElementsAre("“小麦”的税率为空，无法预览。"));
    EXPECT_THAT(grid(), IsEmpty());
}

TEST_F(Preview, BothGridsShowEveryDigitOfAQuantity)
{
    for (const QTableView* view : {ui().main_tableView, ui().preview_tableView}) {
        const auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegate());
        // Qt's own delegate writes a double with six significant digits, which would turn this
        // quantity into 1.23457e+06.
        EXPECT_EQ(delegate->displayText(1234567.891, QLocale::c()), "1234567.891") << view->objectName();
    }
}

TEST_F(Preview, ShowsOutsideTextAsItStands)
{
    MainRow marked = line("1");
    marked.bz = "A<b>B</b><img src=x>";
    preview({marked});
    EXPECT_EQ(ui().remark_textBrowser->toPlainText(), marked.bz);
    // A QLabel's default format guesses from the text whether it is markup, so every label listed
    // here has to be set to plain text.
    for (const QLabel* label :
         {ui().gfmc_label, ui().xfmc_label, ui().label_30, ui().label_31, ui().label_32, ui().label_33, ui().label_35,
          ui().label_37, ui().label_39, ui().label_41, ui().label_43, ui().label_44, ui().label_46})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName();

    MainRow deducted = line("1");
    deducted.kce = 50;
    preview({marked, deducted});
    // Both rows belong to document 1: the deduction of one and the remark of the other end up in a
    // single remark, deduction first.
    EXPECT_EQ(ui().remark_textBrowser->toPlainText(), "差额征税：50.00。\n" + marked.bz);
}

TEST_F(Preview, APurchaseSwapsTheSideCaptionsButNotTheParties)
{
    choose(ui().kplx_comboBox, "电收");
    preview({line("1")});
    EXPECT_THAT(ui().label_24->text(), Holds("XX增值税电子普通发票(预览)"));
    EXPECT_EQ(ui().label_79->text(), "收购");
    EXPECT_THAT(ui().label_59->text(), Holds("销"));
    EXPECT_THAT(ui().label_58->text(), Holds("购"));
    // The captions trade places, yet label_30 still shows the row's gfmc.
    EXPECT_EQ(buyer(), "购方1");
}

TEST_F(Preview, PagesThroughTheDocumentsInTheOrderOfTheList)
{
    // Documents come in order of first appearance, 9, 10, 2, and the second line of 9 joins the
    // first. Sorting by number or by text would give another order.
    preview({line("9"), line("10"), line("9"), line("2")});
    click(ui().pushButton_43);
    QStringList buyers{buyer()};
    // Two steps forward reach the last document, the third stays there with a message, and the
    // step back ends on page 2.
    for (QPushButton* button : {ui().pushButton_44, ui().pushButton_44, ui().pushButton_44, ui().pushButton_43}) {
        click(button);
        buyers << buyer();
    }
    EXPECT_THAT(buyers, ElementsAre("购方9", "购方10", "购方2", "购方2", "购方10"));
    EXPECT_EQ(ui().preview_page_number_spinBox->value(), 2);

    // There are three documents, so page 4 is refused and the view returns to the first.
    type(ui().preview_page_number_spinBox, "4");
    EXPECT_THAT(messages(), ElementsAre("当前为第一张。", "当前为最后一张。", "请输入有效的页码。"));
    EXPECT_EQ(ui().preview_page_number_spinBox->value(), 1);
    EXPECT_EQ(buyer(), "购方9");

    // Stands on page 3 before a list of two documents is loaded, which must open at its first
    // page.
    type(ui().preview_page_number_spinBox, "3");
    preview({line("5"), line("6")});
    EXPECT_EQ(buyer(), "购方5");
}

TEST_F(Preview, ForgetsTheLastListOnceTheWorkingTableIsEmpty)
{
    MainRow remarked = line("1");
    remarked.bz = "备注";
    preview({remarked});
    // An empty table must also clear what the previous document left behind: the labels return to
    // their placeholders and the sums to zero.
    preview({});
    EXPECT_THAT(grid(), IsEmpty());
    EXPECT_THAT(totals(), ElementsAre("0.00", "0.00", "0.00", "零元整"));
    EXPECT_EQ(buyer(), "购方名称");
    EXPECT_EQ(ui().remark_textBrowser->toPlainText(), "");
    EXPECT_EQ(ui().label_23->text(), "总0页");
}

TEST_F(Preview, ShowsNoListThatAnotherWindowHasImported)
{
    preview({line("1")});
    EXPECT_EQ(buyer(), "购方1");
    open(Page::main);
    Database db = folder.open();
    // Only the mark changes. The rows are still in the table, so the refusal rests on whose list
    // it is and not on missing data.
    mark_working_list(db, "another window's import");
    open(Page::preview);
    EXPECT_THAT(messages(), ElementsAre(list_of_another_window));
    EXPECT_THAT(grid(), IsEmpty());
    EXPECT_EQ(buyer(), "购方名称");
    EXPECT_EQ(ui().label_23->text(), "总0页");
}

TEST_F(Preview, ALongDocumentLeavesTheDatabaseFree)
{
    // More rows than the 255 that Qt's SQL models fetch at a time. A statement left half read can
    // keep its lock on an SQLite database, and storing the setting below would then fail.
    preview(std::vector<MainRow>(300, line("1")));
    EXPECT_EQ(grid().size(), 300);
    open(Page::main);
    choose(ui().kprj_comboBox, "百望");
    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_THAT(folder.rows("SELECT kprj FROM config"), ElementsAre("百望"));
}

} // namespace
} // namespace teskar::test
