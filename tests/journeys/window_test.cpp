/*
 * Drives the main window from start to quit and checks what it leaves behind: the marker file, the
 * rows in the database and the messages shown. The tests work in the scratch folder of the
 * fixture, where they plant files, locks or rows before a start to play a crashed or a running
 * copy. Answers to message boxes are set before the start that asks for them. Messages add up over
 * the starts within a test, so one list at the end can cover several.
 */
#include "base/files.h"
#include "base/lock_file.h"
#include "journeys/journey.h"
#include "widgets/full_table_model.h"
#include "window/agreement_dialog.h"

#include <QTimer>

#include <atomic>

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto running_question = "已有主程序在运行。\n选择Yes,强制启动，选择No,退出启动。";

class Window : public Journey {
protected:
    /// The exit status with which the start is given up; -1 if the window opens.
    int abandoned_start()
    {
        // A start that is given up arrives here as an exception, so its status can be compared
        // while the test process lives on.
        try {
            start();
        } catch (const StartAbandoned& abandoned) {
            return abandoned.exit_status;
        }
        return -1;
    }

    /// Starts a job that holds the database, with a line written but not committed, until it is asked to stop.
    void start_endless_job()
    {
        // The transaction is not committed: when the job returns, it is destroyed before the
        // database it refers to, and the line goes with it. Tests that stop the job therefore
        // expect an empty main table.
        const Job job = [this](MessageSink& sink) {
            Database db = folder.open();
            const Transaction transaction(db);
            db.run("INSERT INTO main (djh) VALUES('1')");
            // Set only after the insert, so whoever sees it true knows that the database is being
            // held.
            job_writing = true;
            while (!sink.stop_requested())
                QThread::msleep(1);
            return WorkerMessage{WorkerMessage::Code::ended, "stopped"};
        };
        window().jobs().start(WorkerJob::organize, job, &window(),
                              [this](const WorkerMessage& message) { window().msgbox(message.text); });
        // Without this wait, a test could stop the job before it has written anything, and would
        // prove nothing about the open transaction.
        wait_until([this] { return job_writing.load(); });
    }

    // To be called while the agreement dialog is open, as the button is looked up in it.
    static QPushButton* agreement_button(const char* name)
    {
        return find_window<Agreement_TestDialog>()->findChild<QPushButton*>(name);
    }

    const QString marker = folder.path("run_status.txt");
    // Set by the job and read by the waiting test, hence atomic.
    std::atomic<bool> job_writing = false;
};

TEST_F(Window, KeepsTheMarkerForAsLongAsItIsOpen)
{
    // A marker without a lock beside it does not count as a running copy: the start rewrites it
    // from "01" to "1" and asks nothing.
    folder.put("run_status.txt", "01");
    start();
    EXPECT_EQ(read_bytes(marker), "1");
    quit();
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(Window, KeepsTheMarkerWhileTheLockOfAnotherCopyCannotBeTold)
{
    // Puts a folder with a file in it where the lock file of a second copy would be, so that it
    // cannot be tried as a lock. The window then leaves the marker when it closes, and does so
    // silently.
    folder.put("run_status.2.lock/in the way", "");
    start();
    quit();
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(Window, AsksBeforeASecondStartAndTouchesNothingAfterANo)
{
    // The marker reads "1x", not the "1" that a start writes, so a marker left alone can be told
    // from one written again.
    const auto put_lines = [this] {
        folder.put("run_status.txt", "1x");
        folder.open().run("INSERT INTO main (djh) VALUES('1')");
        folder.open().run("INSERT INTO shadow SELECT * FROM main");
    };
    // One row from each table: "1", "1" means that both lists are still there, and no rows that
    // both have been emptied.
    const QString lines = "SELECT djh FROM main UNION ALL SELECT djh FROM shadow";

    // As a copy leaves them that has crashed: its lock has gone with it.
    put_lines();
    start();
    EXPECT_EQ(read_bytes(marker), "1");
    EXPECT_THAT(folder.rows(lines), IsEmpty());
    EXPECT_THAT(messages(), IsEmpty());
    quit();

    // The test itself holds the lock of the first copy until it ends, which makes both later
    // starts find a running program.
    LockFile running_copy(folder.path("run_status.1.lock"));
    ASSERT_TRUE(running_copy.try_lock());
    put_lines();
    dialogs.answer_button(QMessageBox::No);
    EXPECT_EQ(abandoned_start(), 0);
    EXPECT_EQ(read_bytes(marker), "1x");
    EXPECT_THAT(folder.rows(lines), ElementsAre("1", "1"));

    // A forced start takes over the marker but, unlike the start after a crash above, does not
    // clear the lists.
    dialogs.answer_button(QMessageBox::Yes);
    start();
    EXPECT_EQ(read_bytes(marker), "1");
    EXPECT_THAT(folder.rows(lines), ElementsAre("1", "1")) << "the list of the running copy stays";
    EXPECT_THAT(messages(), ElementsAre(running_question, running_question));
}

TEST_F(Window, AFailedStartSaysWhyAndLeavesNoMarker)
{
    // The second start finds both tables missing and tells of main, so that one is reported ahead
    // of shadow.
    folder.open().run("DROP TABLE shadow");
    EXPECT_EQ(abandoned_start(), 1);
    folder.open().run("DROP TABLE main");
    EXPECT_EQ(abandoned_start(), 1);
    EXPECT_THAT(messages(), ElementsAre("错误信息：no such table: shadow", "主表尚未创建，取值错误。"));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(Window, OnlyWarnsOfAMissingTranslationOrAMarkerThatStays)
{
    remove_file(folder.translation());
    start();
    // The marker makes way for a folder of the same name with a file inside, which cannot be
    // deleted as a file when the window closes.
    remove_file(marker);
    folder.put("run_status.txt/in the way", "");
    quit();
    EXPECT_THAT(messages(), ElementsAre("依赖文件不存在：qt_zh_CN.qm。", Holds("删除启动记录文件失败，原因：")));
}

TEST_F(Window, EveryPageFitsItsSize)
{
    start();
    // Fatal, because the loop turns the numbers 0 to 8 into pages.
    ASSERT_EQ(ui().tabWidget->count(), 9);
    for (int page = 0; page < 9; ++page) {
        open(static_cast<Page>(page));
        screenshot(&window(), "page_" + QString::number(page));
        // Read after the screenshot, which handles the pending events, so a page that stretches
        // the window has had its effect by now.
        EXPECT_EQ(window().size(), QSize(1022, 796)) << "page " << page;
    }
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(Window, ClosingStopsTheJobAndStillStoresTheSettings)
{
    start();
    // Changed before the job starts, so the value has to outlast a close that must first stop the
    // job.
    choose(ui().qylx_comboBox, "小规模");
    start_endless_job();
    quit();
    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_THAT(folder.rows("SELECT * FROM main"), IsEmpty());
    EXPECT_THAT(folder.rows("SELECT qylx FROM config"), ElementsAre("小规模"));
}

TEST_F(Window, TheGateStaysShutUntilTheUserAgrees)
{
    start();
    // The agreement is ticked from the start, so agree_detect() lets the user pass. The click
    // below takes the tick away, which opens the dialog and shuts the gate.
    EXPECT_TRUE(window().agree_detect());
    click(ui().is_agree_checkBox);
    ASSERT_TRUE(find_window<Agreement_TestDialog>());
    screenshot(find_window<Agreement_TestDialog>(), "agreement");
    EXPECT_FALSE(window().agree_detect());
    // close() returns false because the dialog stays until one of its buttons is chosen. This
    // gives the second of the two messages below; the first comes from agree_detect().
    EXPECT_FALSE(find_window<Agreement_TestDialog>()->close());
    EXPECT_THAT(messages(),
                ElementsAre("请先勾选 “同意使用协议”。", "请选择是否同意使用协议，点击下方的同意或不同意。"));

    click(agreement_button("pushButton"));
    EXPECT_FALSE(find_window<Agreement_TestDialog>());
    EXPECT_TRUE(window().agree_detect());
}

TEST_F(Window, RefusingTheAgreementEndsTheJobAndTheProgram)
{
    start();
    start_endless_job();
    click(ui().is_agree_checkBox);
    // Runs once exec() has entered its loop, since an exit() called before that has no effect.
    QTimer::singleShot(0, &window(), [] {
        // The status that stands unless the refusal sets its own.
        QCoreApplication::exit(1);
        click(agreement_button("pushButton_2"));
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window().jobs().busy());
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_THAT(folder.rows("SELECT * FROM main"), IsEmpty());
}

TEST_F(Window, ShowsMoneyGroupedAndKeepsTheStoredNumberForEditing)
{
    start();
    // Two rows that mix numbers, texts, empty texts and NULL. Numbers in the money columns are
    // grouped and rounded to two decimals, while 'abc' is shown as it is and NULL as nothing.
    // Exact halves go to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38. As a double, 2.675
    // lies just below the half and gives 2.67.
    folder.open().run("INSERT INTO shadow (dj,je,se,hsje,zk,hszk,zklv) VALUES "
                      "('3.14159',1234567.891,-1234.5,12,0.125,NULL,0.375), ('',-123456,'abc','',2.675,0,999.999)");
    auto* model = qobject_cast<FullTableModel*>(ui().main_tableView->model());
    model->reload();

    const auto shown = [&](const char* column) { return column_texts(ui().main_tableView, model->fieldIndex(column)); };
    EXPECT_THAT(shown("dj"), ElementsAre("3.14159", ""));
    EXPECT_THAT(shown("je"), ElementsAre("1,234,567.89", "-123,456.00"));
    EXPECT_THAT(shown("se"), ElementsAre("-1,234.50", "abc"));
    EXPECT_THAT(shown("hsje"), ElementsAre("12.00", ""));
    EXPECT_THAT(shown("zk"), ElementsAre("0.12", "2.67"));
    EXPECT_THAT(shown("hszk"), ElementsAre("", "0.00"));
    EXPECT_THAT(shown("zklv"), ElementsAre("0.38", "1,000.00"));
    const int je = model->fieldIndex("je");
    // The edit role still gives the third decimal, so opening and confirming a cell does not round
    // the stored amount.
    EXPECT_EQ(model->index(0, je).data(Qt::EditRole).toDouble(), 1234567.891);
    EXPECT_EQ(model->headerData(je, Qt::Horizontal).toString(), "金额");
}

} // namespace
} // namespace teskar::test
