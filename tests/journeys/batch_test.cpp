/*
 * The batch window is driven by clicks, against an invoicing software that the test plays itself.
 * The software acts when clock.on_pause is called, that is, in the pauses of the batch and on the
 * batch's thread. Requests travel as files: 单张发票导入 is the queue, 导入文件 holds the one handed over,
 * and 备份文件 those that the software has taken. InFlight keeps a record of the request in hand,
 * which outlives a stop or a kill, and the next start settles it first. messages() hands out the
 * boxes shown since its last call, so each check also clears the way for the next.
 */
#include "base/files.h"
#include "base/in_flight.h"
#include "base/job_lock.h"
#include "base/text.h"
#include "batch/ui/piliang_falmo_qt.h"
#include "journeys/journey.h"
#include "support/invoice_request.h"
#include "support/invoicing_software.h"
#include "support/sales_lists.h"
#include "window/agreement_dialog.h"

#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace teskar::test {
namespace {

using namespace std::chrono_literals;
using testing::AllOf;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto all_done = "全部xml文件已经导入完成，请检查。";
constexpr auto stopped = "请检查实际开票情况，“单张发票导入”文件夹中，为剩余未开票的xml。";

// Closed windows can still be among the top-level widgets, so only visible ones count.
QList<PiliangFalmoQt*> batch_windows()
{
    QList<PiliangFalmoQt*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* batch = qobject_cast<PiliangFalmoQt*>(widget); batch && batch->isVisible())
            windows << batch;
    return windows;
}

class BatchIssuing : public Journey {
protected:
    void SetUp() override
    {
        put_sample_catalogue(folder);
        rebuild_catalogue(folder);
        start();
    }

    /// Ends a batch while what its pauses use is still there.
    void TearDown() override
    {
        // Cleared before quit(), since a pause that still loops on it would keep the batch from
        // ending.
        held = false;
        quit();
    }

    /// By the batch command of this window, or of another copy's.
    PiliangFalmoQt& open_batch_window(QPushButton* command = nullptr)
    {
        // Another batch window may be open already, so the new one is found as the visible window
        // that wasn't there before the click.
        const QList<PiliangFalmoQt*> before = batch_windows();
        click(command ? command : ui().batch_pushButton);
        for (PiliangFalmoQt* batch : batch_windows())
            if (!before.contains(batch))
                return *batch;
        // Also the way a test sees that the program refused to open the window, as when the
        // agreement isn't ticked.
        throw Error("no batch window has opened");
    }

    /// Starts a batch of a.xml and b.xml, and returns when a.xml waits for the invoicing software. The first second of
    /// that wait lasts until `held` is cleared or, if `until_stop`, the batch is asked to stop.
    PiliangFalmoQt& start_held_batch(bool until_stop)
    {
        // Runs on the batch's thread, so currentThread() is the one that a stop interrupts. With
        // until_stop false the pause ignores a stop, which keeps the batch in the state of stopped
        // but not yet ended.
        clock.on_pause = [this, until_stop](auto) {
            while (held && !(until_stop && QThread::currentThread()->isInterruptionRequested()))
                QThread::msleep(1);
            if (software_runs)
                software.issue_waiting();
        };
        folder.put("单张发票导入/a.xml", "a");
        folder.put("单张发票导入/b.xml", "b");
        PiliangFalmoQt& batch = open_batch_window();
        click(batch.ui().pushButton);
        // The clock counts a pause before it calls on_pause. Otherwise this would wait for a pause
        // that held keeps from ending.
        wait_until([this] { return clock.paused() > 0s; });
        return batch;
    }

    static QString log(PiliangFalmoQt& batch) { return batch.ui().logBrowser->toPlainText(); }
    static void wait_for_line(PiliangFalmoQt& batch, const QString& line)
    {
        // The line must be the last one in the log. An earlier copy of it, from a run before,
        // doesn't end the wait unless nothing has been logged since.
        wait_until([&] { return log(batch).endsWith(line + '\n'); });
    }

    // A stopped or failed batch puts the request in hand back beside the waiting one, with its
    // contents untouched, and leaves nothing for the software to take.
    void expect_both_requests_queued()
    {
        EXPECT_THAT(folder.names("导入文件"), IsEmpty());
        EXPECT_EQ(read_bytes(folder.path("单张发票导入/a.xml")), "a");
        EXPECT_EQ(read_bytes(folder.path("单张发票导入/b.xml")), "b");
    }

    InvoicingSoftware software{folder};
    // Written by the test's thread and read in the pauses on the batch's thread, hence atomic. It
    // starts as true, so the first pause already waits.
    std::atomic<bool> held = true;
    std::atomic<bool> software_runs = false;
};

TEST_F(BatchIssuing, FromTheListToTheIssuedInvoiceAcrossAnOfflineLimit)
{
    put_full_list(folder, fill("购方名称|商品名称|商品编码|数量|含税单价|税率\n甲公司|笔|{}|3|10|0.13", pen_code));
    click(ui().read_data_pushButton);
    wait_for_job();
    click(ui().generate_xml_pushButton);
    EXPECT_THAT(messages(), ElementsAre("数据读入成功。", Holds("已生成xml文件")));
    const QString name = folder.names("导入文件").value(0);
    const QByteArray request = read_bytes(folder.path("导入文件/" + name));

    // Nothing has been taken at the first pause, so the first try fails with the offline limit.
    // From then on taken has an entry and the retry succeeds.
    clock.on_pause = [this](auto) {
        software.failure = software.taken.isEmpty() ? "离线开票时间超限" : "";
        software.issue_waiting();
    };
    PiliangFalmoQt& batch = open_batch_window();
    click(batch.ui().pushButton2);
    EXPECT_EQ(log(batch), "已将xml从“导入文件”移至“单张发票导入”。\n");
    click(batch.ui().pushButton);
    wait_for_line(batch, all_done);
    screenshot(&batch, "batch");

    // One refusal means one wait and one success. The retry must not be counted as an invoice of
    // its own.
    EXPECT_EQ(log(batch).count("离线开票时间超限，等待5秒。"), 1);
    EXPECT_EQ(log(batch).count("开票成功，开始下一个。"), 1);
    EXPECT_EQ(read_bytes(folder.path("备份文件/" + name)), request);
    EXPECT_THAT(folder.names("单张发票导入") + folder.names("导入文件"), IsEmpty());
    click(batch.ui().pushButton1);
    EXPECT_TRUE(batch.close());
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(BatchIssuing, StaysOpenUntilStoppedAndCanStartAgainAtOnce)
{
    PiliangFalmoQt& batch = start_held_batch(true);
    EXPECT_FALSE(batch.close());
    click(batch.ui().pushButton);
    click(batch.ui().pushButton1);
    click(batch.ui().pushButton1);
    // Four clicks give three boxes: the refused close, the refused second start and the first
    // stop. The second stop shows none.
    EXPECT_THAT(messages(), ElementsAre("正在批量导入，请先点击结束。", busy_text, "结束运行。"));
    wait_for_line(batch, stopped);
    EXPECT_THAT(log(batch), Holds("主动结束。\n等待时间：1秒\n恢复xml到导入文件夹。\n"));
    expect_both_requests_queued();

    // No wait between these clicks: the last start comes while the stopped run may still be
    // putting its request back, and it must not be refused.
    click(batch.ui().pushButton);
    click(batch.ui().pushButton1);
    click(batch.ui().pushButton);
    // Set before held is cleared. Once released, the pauses of the fake clock no longer hold the
    // batch up, and without a working software it could run into its timeout.
    software_runs = true;
    held = false;
    wait_for_line(batch, all_done);
    // The log keeps the lines of all three runs: the first two were stopped, and only the third
    // reached the software.
    EXPECT_EQ(log(batch).count(stopped), 2);
    EXPECT_THAT(software.taken, ElementsAre("a.xml", "b.xml"));
}

TEST_F(BatchIssuing, TheQuestionWhetherARequestGoesOutAgainCountsOnlyOnceItsBoxHasBeenShown)
{
    // The software took a.xml long ago, and no answer has come: the start asks the user at once.
    folder.put("单张发票导入/a.xml", "a");
    InFlight in_flight(folder);
    HandedOver request = in_flight.hand_over("a.xml");
    in_flight.take_back(request, clock.now().addSecs(-1000), true);

    // Looks at the record as the box appears, before the user has read it.
    struct BoxWatch final : QObject {
        // Installed on the application, so it sees the events of all its objects. Returning false
        // lets the box appear as usual.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched))
                seen();
            return false;
        }
        std::function<void()> seen;
    } watch;
    std::optional<bool> asked_as_shown;
    // Read through an InFlight of its own, as another start of the program would find the record.
    watch.seen = [&] { asked_as_shown = InFlight(folder).read().value().user_asked; };
    qApp->installEventFilter(&watch);
    PiliangFalmoQt& batch = open_batch_window();
    click(batch.ui().pushButton);
    wait_until([&] { return InFlight(folder).read().value().user_asked; });
    // A later box must not overwrite what was seen at the first one.
    qApp->removeEventFilter(&watch);
    EXPECT_THAT(messages(), ElementsAre(Holds("开票异常，a.xml已由开票软件接收，但")));
    // The optional must hold false. Had no box been seen, it would be empty and the check would
    // fail as well.
    EXPECT_EQ(asked_as_shown, false);

    // The next start is the user's word.
    clock.on_pause = [this](auto) { software.issue_waiting(); };
    click(batch.ui().pushButton);
    wait_for_line(batch, all_done);
    EXPECT_THAT(software.taken, ElementsAre("a.xml"));
}

TEST_F(BatchIssuing, AStopWhileTheSoftwareIssuesKeepsTheRequestInHandUntilItsResultIsRead)
{
    // The software reads a.xml and needs three seconds to issue it; the batch's first second lasts until the stop.
    SlowInvoicingSoftware slow(software, 3, 3);
    // Each pause is one second of the software's work, so its time passes only with the batch's.
    // After the stop the thread is interrupted, and the loop no longer holds a pause.
    clock.on_pause = [&](auto) {
        slow.second();
        while (slow.busy() && !QThread::currentThread()->isInterruptionRequested())
            QThread::msleep(1);
    };
    folder.put("单张发票导入/a.xml", "a");
    folder.put("单张发票导入/b.xml", "b");
    PiliangFalmoQt& batch = open_batch_window();
    click(batch.ui().pushButton);
    wait_until([this] { return clock.paused() > 0s; });
    click(batch.ui().pushButton1);
    EXPECT_THAT(messages(), ElementsAre("结束运行。"));
    wait_for_line(batch, stopped);
    // The closing line is logged before the batch has quite ended, so the files are looked at only
    // when it is no longer at work.
    wait_until([&] { return !batch.at_work(); });
    expect_both_requests_queued();
    EXPECT_THAT(
        log(batch),
        Holds("\na.xml交给开票软件后尚无开票结果，开票软件可能正在开具它：下次点击“开始”时，先等待它的开票结果。\n"));

    // Its result comes after the request is back in the queue.
    while (slow.busy())
        slow.second();
    // Exchanged while no batch is at work, because the batch's thread calls it.
    clock.on_pause = [&](auto) { slow.second(); };
    click(batch.ui().pushButton);
    wait_for_line(batch, all_done);
    EXPECT_THAT(log(batch), Holds("\na.xml取回后已由开票软件开具，已移至“备份文件”，不再导入。\n"));
    // a.xml was in the queue again when its result came, yet it is issued once: the start reads
    // the result first and files the request away.
    EXPECT_THAT(software.issued, ElementsAre("a.xml", "b.xml"));
    EXPECT_THAT(folder.names("备份文件"), ElementsAre("a.xml", "b.xml"));
}

TEST_F(BatchIssuing, AStartAtOnceWaitsForTheResultOfARequestTakenWithoutOne)
{
    // The software files a.xml away at once and writes its result only four seconds later.
    SlowInvoicingSoftware slow(software, [](const QString& name) {
        return name == "a.xml"
                   ? SlowInvoicingSoftware::Plan{.writing = SlowInvoicingSoftware::Plan::Writing::after_the_move,
                                                 .late_seconds = 4}
                   : SlowInvoicingSoftware::Plan{};
    });
    clock.on_pause = [&](auto) { slow.second(); };
    folder.put("单张发票导入/a.xml", "a");
    folder.put("单张发票导入/b.xml", "b");
    PiliangFalmoQt& batch = open_batch_window();
    click(batch.ui().pushButton);
    wait_for_line(batch, "开票异常，错误：未找到开票结果文件。");
    // The failure is logged while the batch may still be at work, and a start before its end would
    // not be the one meant here.
    wait_until([&] { return !batch.at_work(); });
    EXPECT_THAT(messages(), ElementsAre("开票异常，错误：未找到开票结果文件。\n"));
    EXPECT_THAT(
        log(batch),
        Holds("\na.xml交给开票软件后尚无开票结果，开票软件可能正在开具它：下次点击“开始”时，先等待它的开票结果。\n"));
    expect_both_requests_queued();

    click(batch.ui().pushButton);
    wait_for_line(batch, all_done);
    EXPECT_THAT(log(batch), Holds("\na.xml取回时开票软件可能正在开具它，等待它的开票结果。\n等待时间：1秒\n"));
    EXPECT_THAT(log(batch), Holds("\na.xml取回后已由开票软件开具，已移至“备份文件”，不再导入。\n"));
    // The software took a.xml in the first run only. The second run waited for the late result and
    // didn't hand the request over again.
    EXPECT_EQ(slow.takes("a.xml"), 1);
    EXPECT_THAT(slow.repeats, IsEmpty());
    EXPECT_THAT(folder.names("备份文件"), ElementsAre("a.xml", "b.xml"));
}

TEST_F(BatchIssuing, FailuresAreShownAndLeaveTheWindowIdle)
{
    PiliangFalmoQt& batch = start_held_batch(false);
    // software_runs is still false, so the released pauses pass with nobody to issue a.xml, and
    // the batch gives up at its time limit.
    held = false;
    wait_for_line(batch, " 您可等待发票上传完成后，再次执行。");
    EXPECT_THAT(messages(), ElementsAre(Holds("开票异常，开具发票超时，")));
    expect_both_requests_queued();

    QDir(folder.import_dir()).removeRecursively();
    // A plain file under the folder's name makes any attempt to create the folder fail, both for
    // moving the files and for the start.
    folder.put("导入文件", "a file in the folder's place");
    click(batch.ui().pushButton2);
    EXPECT_THAT(messages(), ElementsAre(Holds("无法创建文件夹")));
    click(batch.ui().pushButton);
    wait_until([&] { return log(batch).contains("开票异常，无法创建文件夹"); });
    EXPECT_THAT(messages(), ElementsAre(Holds("开票异常，无法创建文件夹")));
    EXPECT_FALSE(log(batch).contains("已将xml"));
    EXPECT_TRUE(batch.close());
}

TEST_F(BatchIssuing, NoCommandTouchesTheFilesOfABatchAtWork)
{
    PiliangFalmoQt& batch = start_held_batch(false);
    PiliangFalmoQt& other = open_batch_window();
    const auto expect_refusals = [&](const QList<QPushButton*>& commands) {
        // Each command must be refused by itself, with both files where they were: a.xml handed
        // over and b.xml still queued.
        for (QPushButton* command : commands) {
            click(command);
            EXPECT_THAT(messages(), ElementsAre(busy_text)) << command->text();
        }
        EXPECT_THAT(folder.names("导入文件"), ElementsAre("a.xml"));
        EXPECT_THAT(folder.names("单张发票导入"), ElementsAre("b.xml"));
    };
    expect_refusals(
        {batch.ui().pushButton2, other.ui().pushButton2, other.ui().pushButton, ui().generate_xml_pushButton});

    // Stopped and closed, but its request is not back yet.
    click(batch.ui().pushButton1);
    // The window may close once a stop has been asked for, although the held pause keeps the batch
    // at work behind it. The commands must go on refusing until that work has ended.
    EXPECT_TRUE(batch.close());
    messages();
    PiliangFalmoQt& third = open_batch_window();
    expect_refusals({third.ui().pushButton2, third.ui().pushButton, ui().generate_xml_pushButton});

    held = false;
    // The closed window still gets its log lines, which tell here that the request is back and the
    // other window may start.
    wait_for_line(batch, stopped);
    software_runs = true;
    click(other.ui().pushButton);
    wait_for_line(other, all_done);
}

TEST_F(BatchIssuing, TheInvoiceCommandsLeaveItsFoldersAlone)
{
    open(Page::invoice_settings);
    type(ui().lineEdit_13, "shop");
    type(ui().lineEdit_11, "abc123");
    open(Page::invoices);
    // The path that is logged is relative to 电子发票文件, so the folder goes in front to check for the
    // PDF later.
    const QString pdf = folder.path("电子发票文件/" + InvoiceRequest{}.log_as_downloaded(folder, "00000001"));
    folder.put("备份文件/earlier.xml", "earlier");
    click(ui().pushButton_4);
    click_cell(ui().invoice_tableView, 0, 1);

    open(Page::main);
    start_held_batch(false);
    open(Page::invoices);
    click(ui().pushButton_37);
    // The missing mailbox is reported before the command is refused, so this click gives two boxes
    // and the next only one.
    EXPECT_THAT(messages(), ElementsAre(Holds("发件箱未配置"), busy_text));
    click(ui().pushButton_7);
    EXPECT_THAT(messages(), ElementsAre(busy_text));
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_THAT(folder.names("备份文件"), ElementsAre("earlier.xml"));
    EXPECT_THAT(folder.names("导入文件"), ElementsAre("a.xml"));
}

TEST_F(BatchIssuing, GoesOnAfterTheMainWindowHasClosed)
{
    PiliangFalmoQt& batch = start_held_batch(true);
    EXPECT_TRUE(window().close());
    EXPECT_TRUE(batch.isVisible());
    // The marker belongs to the program as a whole, not to its main window. It stays while a batch
    // window is open and goes when the last one closes.
    EXPECT_EQ(read_bytes(folder.path("run_status.txt")), "1") << "a second start must ask first";
    software_runs = true;
    held = false;
    wait_for_line(batch, all_done);
    EXPECT_THAT(folder.names("备份文件"), ElementsAre("a.xml", "b.xml"));
    EXPECT_TRUE(batch.close());
    EXPECT_FALSE(QFile::exists(folder.path("run_status.txt")));
}

TEST_F(BatchIssuing, ACopyThatClosesEarlyLeavesTheMarkerAndTheRequestToTheBatch)
{
    PiliangFalmoQt& batch = start_held_batch(false);
    EXPECT_TRUE(window().close());
    const auto start_copy = [this] {
        // The answer is laid ready first, because the question about the running program comes
        // while the copy starts.
        dialogs.answer_button(QMessageBox::Yes);
        auto copy = std::make_unique<FalmoQt>(folder, installation, clock);
        copy->show();
        EXPECT_THAT(messages(), ElementsAre(Holds("已有主程序在运行"))) << "the marker must still stand";
        return copy;
    };
    // This copy closes at once. If that removed the marker, the next copy would start without the
    // question, and the check in start_copy would fail.
    start_copy()->close();
    const auto copy = start_copy();
    click(copy->ui().generate_xml_pushButton);
    EXPECT_THAT(messages(), ElementsAre(busy_text));
    PiliangFalmoQt& other = open_batch_window(copy->ui().batch_pushButton);
    click(other.ui().pushButton2);
    click(other.ui().pushButton);
    // Moving the files and starting are both refused in the copy, so the lock on the batch's work
    // holds across copies and not just within one window.
    EXPECT_THAT(messages(), ElementsAre(busy_text, busy_text));
    EXPECT_TRUE(other.close());
    EXPECT_TRUE(copy->close());
    EXPECT_THAT(folder.names("导入文件"), ElementsAre("a.xml"));

    software_runs = true;
    held = false;
    wait_for_line(batch, all_done);
    EXPECT_THAT(software.issued, ElementsAre("a.xml", "b.xml"));
    EXPECT_TRUE(QFile::exists(folder.path("run_status.txt")));
    EXPECT_TRUE(batch.close());
    EXPECT_FALSE(QFile::exists(folder.path("run_status.txt"))) << "the last window of the last copy has gone";
}

TEST_F(BatchIssuing, AfterAKillGeneratingLeavesTheRequestInHand)
{
    folder.put("导入文件/a.xml", "a");
    // Leaves the record and the file as a program does that was killed just after handing the
    // request over.
    InFlight(folder).hand_over("a.xml");
    put_full_list(folder, fill("购方名称|商品名称|商品编码|数量|含税单价|税率\n甲公司|笔|{}|3|10|0.13", pen_code));
    click(ui().read_data_pushButton);
    wait_for_job();
    click(ui().generate_xml_pushButton);
    EXPECT_THAT(messages(), ElementsAre("数据读入成功。", AllOf(Holds("已生成xml文件"), Holds("a.xml"),
                                                                Holds("下次在批量导入中点击“开始”时处理"))));
    EXPECT_EQ(read_bytes(folder.path("导入文件/a.xml")), "a");
    const QStringList generated = folder.names("导入文件").filter("甲公司");
    ASSERT_EQ(generated.size(), 1);

    clock.on_pause = [this](auto) { software.issue_waiting(); };
    PiliangFalmoQt& batch = open_batch_window();
    click(batch.ui().pushButton2);
    EXPECT_THAT(log(batch), Holds("\n“导入文件”中的a.xml是批量导入已交给开票软件、尚未判断结果的xml，已保留"));
    // The generated request has moved to the queue, while the one in hand stays where the software
    // looks for it.
    EXPECT_THAT(folder.names("导入文件"), ElementsAre("a.xml"));
    click(batch.ui().pushButton);
    wait_for_line(batch, all_done);
    EXPECT_THAT(log(batch), Holds("检查上次未完成的xml：a.xml\na.xml仍在“导入文件”中，继续等待开票软件处理。\n"));
    // The request left over is settled first, and the new one follows from the queue.
    EXPECT_THAT(software.issued, ElementsAre("a.xml", generated.first()));
}

TEST_F(BatchIssuing, MovingFilesSaysWhereTheRequestInHandIsKept)
{
    const struct {
        const char* holder;
        const char* kept;
    } cases[] = {
        {"导入文件", "“导入文件”中的a.xml是批量导入已交给开票软件、尚未判断结果的xml，已保留"},
        {"单张发票导入", "“单张发票导入”中的a.xml是批量导入已交给开票软件、尚未判断结果的xml，已保留"},
        {"备份文件", nullptr},
        {"历史备份文件", nullptr},
    };
    PiliangFalmoQt& batch = open_batch_window();
    for (const auto& [holder, kept] : cases) {
        // All rounds share one window and one folder, so the files and the record of the round
        // before must go, or a.xml would lie in two places.
        for (const QString folder_name : {"单张发票导入", "导入文件", "备份文件", "历史备份文件"})
            QDir(folder.path(folder_name)).removeRecursively();
        remove_file(folder.path(InFlight::file_name));
        folder.put("导入文件/b.xml", "b");
        folder.put(fill("{}/a.xml", holder), "a");
        InFlight(folder).hand_over("a.xml");
        batch.ui().logBrowser->clear();
        click(batch.ui().pushButton2);
        EXPECT_THAT(messages(), IsEmpty()) << holder;
        const QString kept_line = kept ? QString(kept) + "，下次在批量导入中点击“开始”时处理。\n" : QString();
        EXPECT_EQ(log(batch), "已将xml从“导入文件”移至“单张发票导入”。\n" + kept_line) << holder;
        EXPECT_EQ(read_bytes(folder.path(fill("{}/a.xml", holder))), "a") << holder;
        EXPECT_EQ(read_bytes(folder.path("单张发票导入/b.xml")), "b") << holder;
    }
}

TEST_F(BatchIssuing, MovingFilesHoldsTheBatchLockUntilTheQueueIsFull)
{
    // Another copy's batch takes the lock right after the window has found nobody at work.
    std::unique_ptr<JobLock> other_batch;
    // The callback that tells whether anybody is at work takes the lock for another batch and then
    // answers no. The move must therefore rely on taking the lock itself, not on that answer.
    PiliangFalmoQt batch(folder, clock, [&] {
        other_batch = JobLock::take(folder, JobLock::Work::batch);
        return false;
    });
    batch.show();
    folder.put("导入文件/a.xml", "a");
    click(batch.ui().pushButton2);
    EXPECT_THAT(messages(), ElementsAre(busy_text));
    EXPECT_THAT(folder.names("导入文件"), ElementsAre("a.xml"));
    EXPECT_EQ(log(batch), "");
}

TEST_F(BatchIssuing, AfterAKillTheInvoiceCommandsLeaveTheRefusedRequestInHand)
{
    open(Page::invoice_settings);
    type(ui().lineEdit_13, "shop");
    type(ui().lineEdit_11, "abc123");
    folder.put("导入文件/a.xml", "a");
    InFlight(folder).hand_over("a.xml");
    // The refusal applies to this one try. It is cleared right after, so the batch's retry can
    // succeed.
    software.failure = "离线开票时间超限";
    software.issue("a.xml");
    software.failure.clear();
    folder.put("单张发票导入/b.xml", "b");

    open(Page::invoices);
    click(ui().pushButton_37);
    wait_for_job();
    EXPECT_THAT(messages(), ElementsAre(Holds("发件箱未配置"), "下载最近pdf和发送邮件已完成。"));
    // The download command has finished and left both the request and its refusal in place.
    // Without that result, the batch couldn't tell that a.xml was refused and has to be sent
    // again.
    EXPECT_THAT(folder.names("备份文件"), ElementsAre("a.xml"));
    EXPECT_THAT(folder.names("回写文件"), ElementsAre("a_开票结果.xml"));

    open(Page::main);
    clock.on_pause = [this](auto) { software.issue_waiting(); };
    PiliangFalmoQt& batch = open_batch_window();
    click(batch.ui().pushButton);
    wait_for_line(batch, all_done);
    EXPECT_EQ(log(batch).count("离线开票时间超限，等待5秒。"), 1);
    // a.xml was taken once before the batch and once as its retry, but issued only once.
    EXPECT_THAT(software.taken, ElementsAre("a.xml", "a.xml", "b.xml"));
    EXPECT_THAT(software.issued, ElementsAre("a.xml", "b.xml"));
}

TEST_F(BatchIssuing, RefusingTheAgreementEndsTheProgramWithTheRequestBackInTheQueue)
{
    start_held_batch(true);
    // Takes the tick away while the batch is at work, so the batch command opens no window and
    // open_batch_window throws.
    click(ui().is_agree_checkBox);
    EXPECT_THROW(open_batch_window(), Error);
    EXPECT_THAT(messages(), ElementsAre("请先勾选 “同意使用协议”。"));

    // The dialog appears only within the event loop that exec() starts below, so the click on its
    // button is queued beforehand.
    QTimer::singleShot(0, &window(),
                       [] { click(find_window<Agreement_TestDialog>()->findChild<QPushButton*>("pushButton_2")); });
    QApplication::exec();
    // The held pause ends when the batch is asked to stop, so the request can be put back before
    // the program has gone. The check looks at the folder after a new start.
    restart();
    expect_both_requests_queued();
}

} // namespace
} // namespace teskar::test
