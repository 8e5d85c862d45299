/*
 * Imports lists through the main window and checks what the user is told, what the status bar and
 * table show, and which rows the database holds. A test writes a template file into the program's
 * folder, clicks the import button and waits for the background job, whose result is delivered
 * through the event loop. Failures are provoked by SQL triggers, a missing file, an occupied
 * worker or an unticked agreement. They differ in whether the lines of the previous import may
 * survive.
 */
#include "base/text.h"
#include "invoice/tax_repair.h"
#include "journeys/journey.h"
#include "support/sales_lists.h"

#include <QClipboard>
#include <QSemaphore>

namespace teskar::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto imported = "数据读入成功。";

class Importing : public Journey {
protected:
    void SetUp() override
    {
        // The catalogue has to be in the folder before `update_spbmall` can load it. The agreement
        // is ticked because the import refuses to start without it.
        put_sample_catalogue(folder);
        ASSERT_EQ(update_spbmall(folder), "商品编码更新检查完成。");
        start();
        set_checked(ui().is_agree_checkBox, true);
    }

    /// The messages from the click to the end of the job.
    QStringList run(QPushButton* command)
    {
        click(command);
        wait_for_job();
        return messages();
    }

    /// Imports lines of pens, each given as "quantity|price with tax|rate".
    QStringList import_pens(const QStringList& lines)
    {
        QString table = "商品名称|商品编码|数量|含税单价|税率";
        // Each line is completed to the columns of the heading: "3|10.00|0.13" gets 笔 and the pen
        // code in front.
        for (const QString& line : lines)
            table += fill("\n笔|{}|{}", pen_code, line);
        put_full_list(folder, table);
        return run(ui().read_data_pushButton);
    }

    QString status() { return ui().statusbar->currentMessage(); }
    int shown_lines() { return ui().main_tableView->model()->rowCount(); }
};

TEST_F(Importing, OneClickInTheDemoFolderShowsLinesSumsAndPreview)
{
    folder.open().clear_table("spbmall");
    remove_file(folder.path(catalogue_file_name));
    run_program(TESKAR_MAKE_LISTS, {folder.root(), source_path("examples")});

    EXPECT_THAT(run(ui().read_data_pushButton), ElementsAre("商品编码更新检查完成。", imported));
    // 2,712 + 30 + 4,520 + 169,500 + 2,120, less a tenth of 4,520; the laptops need two invoices.
    EXPECT_THAT(status(),
                AllOf(Holds("发票数量:3,"), Holds("价税合计178,882.00,含税折扣452.00,净价税合计178,430.00。")));
    EXPECT_THAT(column_texts(ui().main_tableView, 10),
                ElementsAre("复印纸", "签字笔", "办公椅", "笔记本电脑", "笔记本电脑", "软件维护服务"));
    EXPECT_FALSE(ui().main_tableView->isColumnHidden(8)) << "the list has mail addresses";
    EXPECT_TRUE(ui().main_tableView->isColumnHidden(15)) << "but no zero-rate flags";
    EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 6);
    screenshot(&window(), "imported");

    open(Page::preview);
    EXPECT_THAT(folder.rows("SELECT xmmc FROM preview"), testing::Contains("*纸制品*复印纸"));
    screenshot(&window(), "imported_preview");
}

TEST_F(Importing, PricesALineAsTheInvoicingSoftwareDoes)
{
    EXPECT_THAT(import_pens({"3|10.00|0.13"}), ElementsAre(imported));
    // 3 × 10.00 = 30.00 with tax; 30.00 / 1.13 rounds to 26.55, which leaves 3.45 of tax. The unit
    // price is 10 / 1.13, unrounded.
    EXPECT_THAT(folder.rows("SELECT id, se, dj FROM shadow"), ElementsAre("1|3.45|8.849557522123893805"));

    choose(ui().kprj_comboBox, "百望");
    EXPECT_THAT(run(ui().read_data_pushButton), ElementsAre(imported));
    // Here the unit price comes from the rounded amount instead: 26.55 / 3 = 8.85. The tax is the
    // same.
    EXPECT_THAT(folder.rows("SELECT id, se, dj FROM shadow"), ElementsAre("1|3.45|8.850000000000000000"));
}

TEST_F(Importing, RepairsTheTaxDifferenceAndKeepsTheTotal)
{
    choose(ui().kprj_comboBox, "百望");
    EXPECT_THAT(import_pens(QVector<QString>(128, "1|100.00|0.13").toList()), ElementsAre(imported));
    EXPECT_THAT(status(), AllOf(Holds("发票数量:1,"), Holds("价税合计12,800.00。")));
    // Taken line by line from the rounded amounts, the tax would be 1.28 more than the lines carry.
    Database db = folder.open();
    // Each 100.00 splits into 88.50 and 11.50, but 88.50 × 0.13 = 11.505 rounds to 11.51. That
    // cent on 128 lines is the 1.28, which the repair has to bring below 1.13 without touching the
    // total.
    EXPECT_LT(tax_difference(read_main(db)).abs(), 1.13_d);
}

TEST_F(Importing, TheSimpleTemplateNeedsCodesFromTheLibrary)
{
    put_simple_list(folder, "商品名称|数量|单价|税率\n签字笔|2|56.5|13");
    folder.open().run("INSERT INTO spbm (spmc, spbm) VALUES ('签字笔', ?)", pen_code);
    EXPECT_THAT(run(ui().read_simple_data_pushButton),
                ElementsAre("导入失败。\n导入简易模板，需要勾选“匹配商品编码”。"));

    set_checked(ui().is_match_spbm_checkBox, true);
    EXPECT_THAT(run(ui().read_simple_data_pushButton), ElementsAre(imported));
    // 2 × 56.5 = 113 with tax, at a rate typed as "13", gives 100 and 13. The template has no code
    // column, so the short name can come only through the library.
    EXPECT_THAT(folder.rows("SELECT djh, gfmc, spbmjc, je, se FROM shadow"), ElementsAre("1|A|文具|100|13"));
}

TEST_F(Importing, ABadListLeavesNoLinesBehind)
{
    import_pens({"1|10|0.13"});
    // "17" is read as 17%, hence the 0.17 in the message. The good first line is dropped with the
    // bad one, and so is the line of the earlier import.
    EXPECT_THAT(import_pens({"1|10|0.13", "1|10|17"}), ElementsAre("导入失败。原因：模板中第2行税率:0.17不合法。"));
    EXPECT_THAT(folder.rows("SELECT id FROM main UNION SELECT id FROM shadow"), IsEmpty());
    EXPECT_EQ(shown_lines(), 0);
    EXPECT_THAT(status(), Holds("准备就绪。"));
}

TEST_F(Importing, SaysSoIfRefusedLinesCannotBeRemoved)
{
    put_full_list(folder, "");
    click(ui().read_data_pushButton);
    // The job's final message is not delivered before the next events are handled.
    Database db = folder.open();
    // The empty list brings no lines, and the trigger fires only for a row being deleted. So a row
    // is put in by hand, between the end of the job and the clean-up that its message sets off.
    db.run("INSERT INTO main (spmc) VALUES ('笔')");
    db.run("CREATE TRIGGER stuck BEFORE DELETE ON main BEGIN SELECT RAISE(FAIL, 'cannot delete'); END");
    wait_for_job();
    EXPECT_THAT(messages(), ElementsAre("没有导入任何有效数据。请检查。", "show_result error:cannot delete"));
}

TEST_F(Importing, DoesNotLookBusyIfTheOldLinesCannotBeRemoved)
{
    // Supplies the row whose deletion the trigger then refuses.
    import_pens({"1|10|0.13"});
    folder.open().run("CREATE TRIGGER stuck BEFORE DELETE ON main BEGIN SELECT RAISE(FAIL, 'disk is full'); END");
    EXPECT_THAT(run(ui().read_data_pushButton), ElementsAre("read_data_to_db2 error:disk is full"));
    EXPECT_THAT(status(), Holds("准备就绪。"));
}

TEST_F(Importing, AWarningDoesNotUndoTheImport)
{
    set_checked(ui().is_cflj_checkBox, false);
    EXPECT_THAT(import_pens({"1|113000|0.13"}), ElementsAre(Holds("有单据超过设置的发票上限。"), imported));
    EXPECT_EQ(status(), "警告：发票上限 校验错误。");
    EXPECT_EQ(shown_lines(), 1);
}

TEST_F(Importing, PointsAtTheFirstLineWhoseRateDoesNotFitItsCode)
{
    choose(ui().kplx_comboBox, "全电普");
    // Discards what choosing the invoice type has reported, so that only the import's messages are
    // compared.
    messages();
    EXPECT_THAT(import_pens({"1|10|0.13", "1|10|0.06", "1|10|0.09"}),
                ElementsAre(Holds("部分商品编码和税率不一致"), imported));
    // The second line, with 0.06, is the first that does not fit; the third does not fit either
    // but must not take the selection.
    EXPECT_EQ(ui().main_tableView->currentIndex(), ui().main_tableView->model()->index(1, 9));
}

TEST_F(Importing, ARefusedCommandKeepsTheLinesOfTheLastImport)
{
    import_pens({"1|10|0.13"});

    QSemaphore released;
    const Job other_job = [&](MessageSink&) {
        // Keeps the worker occupied until the click has been refused. `released` is captured by
        // reference, so the test has to wait for the job before it ends.
        released.acquire();
        return WorkerMessage();
    };
    window().jobs().start(WorkerJob::auto_invoice, other_job, &window(), [](const WorkerMessage&) {});
    click(ui().read_data_pushButton);
    released.release();
    wait_for_job();
    EXPECT_THAT(messages(), ElementsAre(busy_text));

    const QString path = ListTemplate::full().path(folder);
    remove_file(path);
    EXPECT_THAT(run(ui().read_data_pushButton),
                ElementsAre(fill("完整模板文件不存在：{}\n注意：请不要修改模板名称。", path)));

    set_checked(ui().is_agree_checkBox, false);
    EXPECT_THAT(run(ui().read_data_pushButton), ElementsAre("请先勾选 “同意使用协议”。"));

    // All three refusals come before the old lines are cleared, so the first import is still
    // there.
    EXPECT_THAT(folder.rows("SELECT spmc FROM main"), ElementsAre("笔"));
    EXPECT_EQ(shown_lines(), 1);
}

TEST_F(Importing, RefusesToWorkInsideAnArchive)
{
    // A path like those into which an archiver unpacks a program that is started from inside the
    // archive. The database is copied there so that the window can open at all.
    const ProgramFolder unpacked(folder.path("AppData/Local/Temp/Rar$1"));
    make_folder(unpacked.root());
    ASSERT_TRUE(QFile::copy(folder.database(), unpacked.database()));
    FalmoQt inside(unpacked, installation, clock);
    inside.show();
    messages();

    click(inside.ui().read_data_pushButton);
    EXPECT_THAT(messages(), ElementsAre(Holds("当前是在压缩包内打开的")));
}

} // namespace
} // namespace teskar::test
