/*
 * Runs the batch over a scratch folder, with a simulated clock, log and invoicing software, and
 * checks where each request ends up, what is logged and how often the software takes it. A test
 * sets the hook `each_second`, and at times `each_line`, then calls run(), which clears the log,
 * ties the hooks to the pauses and log lines of the batch and returns the closing line. A kill is
 * an exception thrown from a hook; the next run() then has to cope with the folders and the record
 * left behind. Where a test loops over a table, its cases share one fixture: each sets up its
 * folders anew, while the clock's count of paused seconds goes on adding up.
 */
#include "base/files.h"
#include "base/gbk.h"
#include "base/in_flight.h"
#include "base/text.h"
#include "batch/hand_off.h"
#include "batch/queue.h"
#include "batch/run_batch.h"
#include "support/encodings.h"
#include "support/fake_clock.h"
#include "support/invoicing_software.h"
#include "support/recording_sink.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

using namespace std::chrono_literals;
using testing::AllOf;
using testing::AnyOf;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

// The tables of cases store this very pointer, and several tests tell a finished run by `closing
// == all_done`, which compares pointers and not text. A case that spells the sentence out again
// need not compare equal, so use the constant.
constexpr auto all_done = "全部xml文件已经导入完成，请检查。";
constexpr auto stopped = "请检查实际开票情况，“单张发票导入”文件夹中，为剩余未开票的xml。";
// The dot inside the name matters: the result is named after everything before the last dot, as in
// 1-甲.公司_开票结果.xml. A name cut at the first dot would look for 1-甲_开票结果.xml and miss it. The
// leading digits put this request before the second one in the queue.
constexpr auto first = "1-甲.公司.xml";
constexpr auto second = "2-乙.xml";

/// Two requests in the queue, and invoicing software that looks at the import folder once a second.
class Batch : public testing::Test {
protected:
    void SetUp() override { queue_both(); }

    void queue_both()
    {
        // The later name is written first, so a batch that went by the order of creation would
        // fail the tests that expect `first` to be handed over before `second`.
        for (const QString name : {second, first})
            folder.put("单张发票导入/" + name, bytes_of(name));
    }

    /// The queue and the folders that the invoicing software works in, with all they hold.
    void empty_folders() const
    {
        // The record of the request in hand lies outside these four folders and stays. A case that
        // must start without one removes InFlight::file_name itself.
        for (const QString holder : {"单张发票导入", "导入文件", "备份文件", "回写文件"})
            QDir(folder.path(holder)).removeRecursively();
    }

    /// Returns the closing line.
    QString run()
    {
        // After this the log holds the lines of the new run alone. A test that needs the lines of
        // several runs has to collect them through `each_line`.
        sink.messages.clear();
        // Turns the pauses of the batch into seconds of the world outside. A pause of 1 s calls
        // the hook once. A pause of 5 s, as after an offline limit, calls it not at all, or five
        // times if `every_pause_passes` is set. The hook is looked up at each call, so it may be
        // changed between runs, and whatever it throws leaves through the batch.
        clock.on_pause = [this](std::chrono::milliseconds duration) {
            if (duration == 1s || every_pause_passes)
                for (auto second = 0s; second < duration; second += 1s)
                    each_second();
        };
        // Passes each message on to the recording sink and then calls `each_line`. In that order
        // the line is already in the log when the hook runs, so a hook that throws at a line
        // leaves that line as the last one logged.
        struct Hooked final : MessageSink {
            Hooked(Batch& batch) : batch(batch) {}
            void send(const WorkerMessage& message) override
            {
                batch.sink.send(message);
                // An empty std::function would throw when called, so a test without this hook must
                // skip it.
                if (batch.each_line)
                    batch.each_line(message.text);
            }
            bool stop_requested() const override { return batch.sink.stop_requested(); }
            Batch& batch;
        } hooked(*this);
        const BatchEnd end = run_batch(folder, clock, hooked);
        // Reached only when run_batch returns. After a run that ended in an exception, `question`
        // still holds what the run before it asked.
        question = end.question;
        return end.closing.text;
    }

    /// The user has seen the box of the last run's closing line, which asks whether a request is to go out again.
    void see_the_question() const
    {
        // A failed ASSERT leaves this helper alone, not the test that called it: the missing
        // question is reported, ask_user is skipped, and the test goes on.
        ASSERT_TRUE(question.has_value());
        InFlight(folder).ask_user(*question);
    }

    /// The lines of the last run from `from` to the next one that begins with `to`, both left out.
    QStringList lines_between(const QString& from, const QString& to) const
    {
        const QStringList log = sink.texts();
        QStringList between;
        // indexOf gives -1 for a line that is not in the log, so `line` starts at 0 and the
        // condition `line > 0` ends the loop at once with an empty list. `from` has to match a
        // whole line, while `to` need only be the beginning of one. If no later line begins with
        // `to`, everything up to the end of the log is returned.
        for (qsizetype line = log.indexOf(from) + 1; line > 0 && line < log.size() && !log[line].startsWith(to); ++line)
            between << log[line];
        return between;
    }

    /// For each request, all the folders that hold it. A copy that has changed fails the test.
    QStringList places() const
    {
        // Gives one entry per request, `first` before `second`. A request in one folder gives that
        // folder's name, one that lies in two gives both joined with a plus sign, and one that has
        // gone gives an empty string. So a comparison with a single name also proves that no
        // second copy was left.
        QStringList places;
        for (const QString name : {first, second}) {
            QStringList holders;
            for (const QString holder : {"单张发票导入", "导入文件", "备份文件", "回写文件"}) {
                // Only a regular file counts. Some tests put a folder of the same name in the way
                // of a move, and that must not pass for the request.
                if (const QString path = folder.path(holder + '/' + name); QFileInfo(path).isFile()) {
                    EXPECT_EQ(read_bytes(path), bytes_of(name));
                    holders << holder;
                }
            }
            places << holders.join('+');
        }
        return places;
    }

    // The byte 0xff occurs in no valid UTF-8, and the line end is CR LF, so a request that was
    // read as text and written again, rather than moved, would no longer match. The name at the
    // end makes the two requests differ, which shows up a mix-up.
    static QByteArray bytes_of(const QString& name) { return "<Kp>\xff\r\n" + name.toUtf8(); }

    /// The software answers the first request, in that form, as if for an earlier hand-off.
    void answer_first(InvoicingSoftware::Form form, const QString& failure)
    {
        // The form goes back to XML and the failure to none afterwards, whatever they were before.
        // A test that needs another form for the run has to set it after this call.
        software.form = form;
        software.failure = failure;
        software.answer(first, bytes_of(first));
        software.failure.clear();
        software.form = InvoicingSoftware::Form::xml;
    }

    // Must stay declared before `software`, whose initializer takes the folder: members are
    // initialized in the order of their declaration.
    ScratchFolder folder;
    FakeClock clock;
    RecordingSink sink;
    InvoicingSoftware software{folder};
    // Expects exactly one request in the import folder at each one-second wait, which checks that
    // the batch hands them over one at a time. Tests in which the batch waits with nothing handed
    // over, or in which nobody answers, replace this hook.
    std::function<void()> each_second = [this] { EXPECT_EQ(software.issue_waiting(), 1); };
    /// Whether the seconds of the waits after an offline limit pass too, not only those of the waits for the software.
    bool every_pause_passes = false;
    /// What happens elsewhere as the batch logs a line.
    std::function<void(const QString&)> each_line;
    /// What the last run asks the user about.
    std::optional<HandedOver> question;
};

TEST_F(Batch, IssuesTheQueueOneByOneAndLogsEveryStep)
{
    // Two leftovers, one of them in a subfolder. Both must be deleted before the first hand-over,
    // and the list below also fixes the order: the file at the top first.
    folder.put("导入文件/old.xml", "");
    folder.put("导入文件/a/older.txt", "");
    EXPECT_EQ(run(), all_done);

    // The whole log is compared, so a line added, dropped or moved anywhere in an undisturbed run
    // fails here.
    QStringList log{"开始导入：",          "检测文件夹是否存在。", "清空导入文件",    "正在删除：old.xml", "删除完成。",
                    "正在删除：older.txt", "删除完成。",           "xml文件库检查。", "开始导入。"};
    for (const char* name : {first, second}) {
        const QString path = QDir::toNativeSeparators(file_pool(folder) + '/' + name);
        log << "判断文件是否存在:" + path << "开始导入:" + path << "等待时间：1秒"
            << "开票结果判断"
            << "开票成功，开始下一个。\n" + QString(100, '-');
    }
    EXPECT_EQ(sink.texts(), log);
    EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件"));
    EXPECT_THAT(folder.names("导入文件"), ElementsAre("a")) << "a subfolder stays, and cuts no wait short";
    EXPECT_THAT(folder.names("回写文件"), ElementsAre("1-甲.公司_开票结果.xml", "2-乙_开票结果.xml"));
}

TEST_F(Batch, SaysSoIfTheQueueHoldsNoRequest)
{
    QDir(file_pool(folder)).removeRecursively();
    EXPECT_EQ(run(), "单张发票导入文件夹不存在xml文件。");
    // Creates the queue folder again, with one file whose extension is in capitals. The run then
    // ends with another closing line than for the absent folder, and logs None where the path of
    // the request would stand.
    folder.put("单张发票导入/a.XML", "");
    EXPECT_EQ(run(), "获取xml文件失败，导入文件夹可能存在其他格式的文件。");
    EXPECT_EQ(sink.texts().last(), "判断文件是否存在:None");
}

TEST_F(Batch, WaitsOutEachOfflineLimit)
{
    // One answer for each hand-over: the first request is refused twice and then issued, and so is
    // the second. The first two texts are different wordings of the limit on the amount, and both
    // are logged as the same limit.
    QStringList answers{"[1]离线发票累计金额超限！", "超过离线开票限定金额", "",
                        "离线开票时间超限",          "存在未上传发票",       ""};
    software.form = InvoicingSoftware::Form::text;
    // takeFirst needs a list that is not empty, so this hook may run six times and no more. It
    // does, because the waits of 5 s after a limit do not call it while `every_pause_passes` is
    // false.
    each_second = [&] {
        software.failure = answers.takeFirst();
        software.issue_waiting();
    };
    EXPECT_EQ(run(), all_done);
    EXPECT_THAT(sink.texts().filter("等待5秒"),
                ElementsAre("离线发票累计金额超限，等待5秒。", "离线发票累计金额超限，等待5秒。",
                            "离线开票时间超限，等待5秒。", "存在未上传发票，等待5秒。"));
    EXPECT_THAT(software.taken, ElementsAre(first, first, first, second, second, second));
    // Six hand-overs at one second each and four offline waits at five seconds: 6 + 20 = 26 s.
    EXPECT_EQ(clock.paused(), 6 * 1s + 4 * 5s);
    EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件"));
}

TEST_F(Batch, ReadsAWholeResultAtOnceWithOrWithoutItsLastLineEnd)
{
    using enum InvoicingSoftware::Form;
    // `per_refusal` is what a refusal costs before it is judged: 1 s if its last line is ended, 2
    // s if the batch has to see first that nothing more comes. With three refusals a case
    // therefore takes 2 + 3 + 15 = 20 s, or 2 + 6 + 15 = 23 s.
    const struct {
        const char* case_name;
        InvoicingSoftware::Form form;
        bool ends_last_line;
        bool in_the_future; ///< the file's time, as on a share with another clock
        std::chrono::seconds per_refusal;
        bool appends = false;
    } cases[] = {
        {"XML", xml, true, false, 1s},
        {"text", text, true, false, 1s},
        {"text without its last line end", text, false, false, 2s},
        {"text without its last line end, dated an hour ahead", text, false, true, 2s},
        {"text without its last line end, each result added below the earlier ones", text, false, false, 2s, true},
    };
    for (const auto& [case_name, form, ends_last_line, in_the_future, per_refusal, appends] : cases) {
        empty_folders();
        queue_both();
        software.form = form;
        software.ends_last_line = ends_last_line;
        software.appends = appends;
        // Three refusals for the offline limit first, and then each request is issued.
        int refusals = 3;
        // Runs in each one-second wait, also in the extra second in which a refusal without its
        // line end has to stand and nothing is waiting.
        each_second = [&, in_the_future] {
            const QStringList waiting = software.waiting();
            // The test for an empty folder comes first, so that such an idle second does not use
            // up a refusal. The three refusals all go to the first request: it is handed over four
            // times, and the second request once.
            software.failure = waiting.isEmpty() || refusals-- <= 0 ? "" : "离线开票时间超限";
            software.issue_waiting();
            for (const QString& name : waiting) {
                // The numeric value of the form picks the name: the XML result is the first in the
                // list and the text result the last.
                QFile result(folder.path("回写文件/" + ProgramFolder::result_names(name)[int(form)]));
                if (in_the_future) {
                    ASSERT_TRUE(result.open(QIODevice::ReadWrite));
                    // An hour ahead of the machine's own clock. A hold reckoned from the file's
                    // time would find a negative age here and go on waiting; the case expects the
                    // same two seconds as without the shift.
                    ASSERT_TRUE(result.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                                                   QFileDevice::FileModificationTime));
                }
            }
        };
        // The clock is not reset between the cases, so the time of one case is the difference from
        // this value.
        const auto begun = clock.paused();
        EXPECT_EQ(run(), all_done) << case_name;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
        EXPECT_THAT(software.issued.mid(software.issued.size() - 2), ElementsAre(first, second)) << case_name;
        EXPECT_THAT(sink.texts().filter("离线开票时间超限，等待5秒。").size(), 3) << case_name;
        // Each of the two issuing hand-overs costs a second, the look of the software, whatever the form: a success
        // line counts at once. A refusal without its last line end costs a second more, for it to stand, and each of
        // the three offline limits its five seconds. Such a refusal is handed over again only once it has stood six
        // seconds, which are that second and the offline wait: it costs nothing more.
        EXPECT_EQ(clock.paused() - begun, 2 * 1s + 3 * per_refusal + 3 * 5s) << case_name;
        // The check above looks at the last two entries alone; clearing the list keeps the
        // requests issued in one case from standing in for those of the next.
        software.issued.clear();
    }
    software.ends_last_line = true;
    software.appends = false;
}

TEST_F(Batch, ATextResultWithoutItsLastLineEndCountsOnlyOnceItHasStoodItsHold)
{
    // The software writes the result of the first request, without its last line end, when it takes the request at
    // the first second, or before the run; more of it comes later. The request is issued when it comes again.
    const QString line = fill("{},开具结果:0,开具失败原因:离线开票时间超限", first);
    const QString issued = fill("{},开具结果:1,对应发票信息:普通发票,044001900111,00000009", first);
    // The outcome digit is 0, as in a refusal, but the reason says that an invoice has already
    // been issued for this request, so the line counts as issued.
    const QString already = fill("{},开具结果:0,开具失败原因:该单据已成功填开过发票", first);
    // `written` maps a second of the run to the full content that the result file has from then
    // on. In the first case the request is taken at second 1 with a line that stops after its
    // digit. At second 3 the whole line stands there: an offline refusal, so one wait of 5 s
    // follows and the request goes out once more, which makes `first_handed_over` 2.
    const struct {
        const char* case_name;
        QMap<int, QString> written; ///< by the second of the run; at 0 before it
        int offline_waits;
        qsizetype first_handed_over;
        int clock_moved_at = 0; ///< by `clock_moved_by` seconds, at that second
        int clock_moved_by = -3600;
    } cases[] = {
        // Read whole, it is a refusal for the offline limit, which is retried by itself.
        {"a refusal cut after its outcome digit, and its rest 2 s later",
         {{1, fill("{},开具结果:0", first)}, {3, line + "\r\n"}},
         1,
         2},
        {"a refusal cut within its reason, and its rest 5 s later",
         {{1, fill("{},开具结果:0,开具失败原因:离线开", first)}, {6, line}},
         1,
         2},
        // The deciding line says issued by the already-issued phrase, but a line that comes after it undoes that.
        {"issued by the already-issued phrase, and a refusal below it a second later",
         {{1, already}, {2, already + "\r\n" + line + "\r\n"}},
         1,
         2},
        {"an offline refusal, and the clock set back an hour while it stands", {{1, line}}, 1, 2, 2},
        {"a refusal cut after its outcome digit, the clock set forward an hour, and its rest 5 s later",
         {{1, fill("{},开具结果:0", first)}, {6, line + "\r\n"}},
         1,
         2,
         3,
         3600},
        // An offline refusal stands its second before it is judged: a success line may yet come below it.
        {"an offline refusal, and a success line below it a second later",
         {{1, line}, {2, line + "\r\n" + issued + "\r\n"}},
         0,
         1},
        // A result that makes no sense yet keeps its request from going out for a second: the rest says issued.
        {"a result cut before its outcome digit, and its rest a second later",
         {{0, fill("{},开具结果", first)}, {1, issued}},
         0,
         0},
    };
    const QString path = folder.path("回写文件/" + ProgramFolder::result_names(first).back());
    for (const auto& [case_name, written, offline_waits, first_handed_over, clock_moved_at, clock_moved_by] : cases) {
        empty_folders();
        queue_both();
        software.form = InvoicingSoftware::Form::text;
        // Second 0 means before the run, when the hook below cannot act, so this piece has to be
        // put down here.
        if (written.contains(0))
            folder.put("回写文件/" + ProgramFolder::result_names(first).back(), encode_gbk(written[0]));
        // Hides the name of the second request: up to the end of the loop body, `second` is the
        // number of one-second waits so far. The offline waits are not counted, since
        // `every_pause_passes` is false.
        int second = 0;
        qsizetype handed_over = 0;
        each_second = [&] {
            ++second;
            // The software looks once a second, and takes each request at its first look.
            handed_over += software.waiting().count(first);
            // The piece is written before the request is filed away. When the batch looks next, it
            // finds the request gone and this content in the result file.
            if (written.contains(second))
                software.write({path, encode_gbk(written[second])});
            // The software takes the request but writes no answer of its own, since the table
            // supplies it. From the second hand-over on, issue_waiting below answers as usual. In
            // the last case the request still lies in the queue at this second, so nothing is
            // taken and the count stays at 0.
            if (second == 1 && software.waiting().contains(first))
                software.file_away(first);
            // Moves the time of day that the clock shows while a result is standing. A hold judged
            // by the time of day would end at once when the clock goes forward an hour, and would
            // last an hour more when it goes back.
            if (second == clock_moved_at)
                clock.start = clock.start.addSecs(clock_moved_by);
            software.issue_waiting();
        };
        EXPECT_EQ(run(), all_done) << case_name;
        EXPECT_EQ(sink.texts().filter("等待5秒").size(), offline_waits) << case_name;
        EXPECT_EQ(handed_over, first_handed_over) << case_name;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
    }
    software.form = InvoicingSoftware::Form::xml;
}

TEST_F(Batch, AResultAddedBelowTheEarlierOneIsTheAnswer)
{
    using enum InvoicingSoftware::Form;
    // Each answer but the last is an offline refusal, so the request goes out again and the next
    // result is added below the old one in the same file. Only the added part may count: a batch
    // that judged the first response again would keep on retrying.
    const struct {
        const char* case_name;
        InvoicingSoftware::Form form;
        QStringList answers; ///< for each hand-over; empty to issue
        const char* closing;
        bool ends_last_line = true;
        const char* encoding = "GBK"; ///< with a byte-order mark at the start of the file alone
    } cases[] = {
        {"text, refused and then issued", text, {"离线开票时间超限", ""}, all_done},
        {"XML, in a second document", xml, {"离线开票时间超限", ""}, all_done},
        {"text, refused for another reason the second time",
         text,
         {"离线开票时间超限", "税号有误"},
         "开票异常，税号有误"},
        {"XML, refused for another reason the second time", xml, {"存在未上传发票", "税号有误"}, "开票异常，税号有误"},
        {"text without its last line end", text, {"离线开票时间超限", "离线开票时间超限", ""}, all_done, false},
        {"text in UTF-16", text, {"离线开票时间超限", ""}, all_done, true, "UTF-16LE BOM"},
    };
    for (const auto& [case_name, form, answers, closing, ends_last_line, encoding] : cases) {
        empty_folders();
        queue_both();
        software.taken.clear();
        software.form = form;
        software.appends = true;
        software.ends_last_line = ends_last_line;
        // A copy to consume, since the number of answers is needed again below for the expected
        // hand-overs.
        QStringList left = answers;
        const QString path = folder.path("回写文件/" + ProgramFolder::result_names(first)[int(form)]);
        qsizetype kept = 0;
        each_second = [&] {
            const QStringList waiting = software.waiting();
            // An answer is spent only when the first request is the one waiting. The second
            // request, and a first one whose answers have run out, are issued.
            software.failure = !waiting.contains(first) || left.isEmpty() ? "" : left.takeFirst();
            software.issue_waiting();
            // What the software has added below, in the encoding that the mark at the start of the file names.
            if (QString(encoding) != "GBK" && waiting.contains(first)) {
                const QByteArray bytes = read_bytes(path);
                // The software adds GBK text below content that has already been turned into
                // UTF-16. The bytes from `kept` on are what is new: they alone are decoded and
                // encoded again.
                QByteArray added = encoded(decode_gbk(bytes.mid(kept)).value(), encoding);
                // encoded() puts a byte-order mark in front each time. The first time, with `kept`
                // at 0, it stays; for a later addition its two bytes are cut off, since a mark in
                // the middle of the file would be part of the text.
                replace_file(path, bytes.left(kept) + (kept ? added.mid(2) : added));
                kept = QFileInfo(path).size();
            }
        };
        EXPECT_EQ(run(), closing) << case_name;
        QStringList taken;
        // The first request is taken once for each answer. The second follows only if the first
        // was issued in the end, because a refusal for another reason than the offline limits ends
        // the run.
        for (qsizetype answer = 0; answer < answers.size(); ++answer)
            taken << first;
        if (closing == all_done)
            taken << second;
        EXPECT_EQ(software.taken, taken) << case_name;
        EXPECT_THAT(places(), ElementsAre(closing == all_done ? "备份文件" : "单张发票导入",
                                          closing == all_done ? "备份文件" : "单张发票导入"))
            << case_name;
        // An answer settles the hand-over whether it is an invoice or a refusal, so no record may
        // be left for the next start.
        EXPECT_FALSE(QFile::exists(folder.path(InFlight::file_name))) << case_name;
    }
    software.appends = false;
    software.ends_last_line = true;
    software.failure.clear();
}

TEST_F(Batch, AGrowthOfOnlyALineEndAnswersNothing)
{
    // An earlier refusal without its last line end stands in the file. The software takes the request and only ends
    // that line: there is no answer to wait for, and the request stays in hand for the next start.
    const QString path = "回写文件/" + ProgramFolder::result_names(first).back();
    const QByteArray refusal = encode_gbk(fill("{},开具结果:0,开具失败原因:离线开票时间超限", first));
    folder.put(path, refusal);
    each_second = [&] {
        // Nothing but CR LF is added to the old refusal, and the request moves to the backup
        // folder as if it had been dealt with. A batch that looked only at whether the file had
        // grown would take the old refusal for the new answer and send the request out again.
        if (software.waiting().contains(first)) {
            folder.put(path, refusal + "\r\n");
            software.file_away(first);
        }
    };
    EXPECT_EQ(run(), "开票异常，错误：未找到开票结果文件。");
    // Six seconds for the refusal to stand before the hand-over, and the one of the take.
    EXPECT_EQ(lines_between("开始导入:" + QDir::toNativeSeparators(folder.path(QString("单张发票导入/") + first)),
                            "开票结果判断")
                  .filter("等待时间")
                  .size(),
              7);
    EXPECT_THAT(places(), ElementsAre("单张发票导入", "单张发票导入"));
    // The request is back in the queue, and the record still names it: the software took it, so an
    // answer may yet come, and the next start has to look for that first.
    EXPECT_EQ(InFlight(folder).name(), first);
}

TEST_F(Batch, AWholeXmlResultIsReadWhateverFollowsIt)
{
    const struct {
        const char* case_name;
        QByteArray after;
    } cases[] = {
        {"the tail of an older, longer file", "NSE_COMMON_FPKJ>\r\n</business>"},
        {"a second document", "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"FPKJ\"></business>\r\n"},
    };
    for (const auto& [case_name, after] : cases) {
        empty_folders();
        queue_both();
        each_second = [&] {
            for (const QString& name : software.waiting()) {
                InvoicingSoftware::Result result = software.result_of(name, bytes_of(name));
                // The extra bytes follow the complete document directly, as they would if a short
                // result were written over the beginning of a longer file. The result must be read
                // up to the end of its own document, not given up as malformed.
                result.bytes += after;
                software.write(result);
                software.file_away(name);
            }
        };
        const auto begun = clock.paused();
        EXPECT_EQ(run(), all_done) << case_name;
        // One second for each of the two hand-overs. More would mean that the batch had waited for
        // the trailing bytes to make sense.
        EXPECT_EQ(clock.paused() - begun, 2s) << case_name;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
    }
}

TEST_F(Batch, ReadsEachAnswerInTheEncodingThatItNames)
{
    // One row per hand-over, in order: the first request is issued in a UTF-8 text file, the
    // second is refused in UTF-8 XML for an offline limit, and then issued in UTF-16 XML with a
    // byte-order mark.
    const struct {
        InvoicingSoftware::Form form;
        const char* failure;
        const char* encoding;
        const char* declared;
    } answers[] = {
        {InvoicingSoftware::Form::text, "", "UTF-8", ""},
        {InvoicingSoftware::Form::xml, "离线开票时间超限", "UTF-8", "utf-8"},
        {InvoicingSoftware::Form::xml, "", "UTF-16LE BOM", "UTF-16"},
    };
    std::size_t answered = 0;
    each_second = [&] {
        // Moves on by one row at each call, so the run may have no more than three one-second
        // waits. This holds because the wait after the offline limit does not call the hook.
        const auto& [form, failure, encoding, declared] = answers[answered++];
        software.form = form;
        software.failure = failure;
        // The name is read before issue_waiting, which takes the request out of the import folder.
        // On an empty list value(0) gives an empty string rather than failing, and the ASSERT
        // below then reports it.
        const QString name = software.waiting().value(0);
        ASSERT_EQ(software.issue_waiting(), 1);
        const QString result = fill("{}/{}_开票结果.{}", folder.result_dir(), QFileInfo(name).completeBaseName(),
                                    form == InvoicingSoftware::Form::xml ? "xml" : "txt");
        const QString text = decode_gbk(read_bytes(result)).value();
        // Writes the result of the software again in the encoding under test, and makes the XML
        // declaration agree with it. A text result holds no such declaration, so nothing is
        // replaced and only the bytes change.
        replace_file(result,
                     encoded(QString(text).replace(R"(encoding="gbk")", fill(R"(encoding="{}")", declared)), encoding));
    };
    EXPECT_EQ(run(), all_done);
    EXPECT_THAT(software.taken, ElementsAre(first, second, second));
    EXPECT_THAT(sink.texts().filter("等待5秒"), ElementsAre("离线开票时间超限，等待5秒。"));
    EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件"));
}

TEST_F(Batch, GivesUpAfterAHundredWaitsOverAllRequests)
{
    each_second = [&] {
        // The first request is refused 60 times and issued at its 61st hand-over. The second is
        // then refused 40 times, which brings the refusals to 100 in all and ends the run after 61
        // + 40 = 101 hand-overs. A count begun anew for each request would have gone on.
        software.failure = software.taken.size() == 60 ? "" : "离线开票时间超限";
        software.issue_waiting();
    };
    EXPECT_EQ(run(), "发票离线限额超限，第100次导入失败，请打开发票查询，点击“手动发票上传”。");
    EXPECT_EQ(software.taken.size(), 101);
    EXPECT_THAT(places(), ElementsAre("备份文件", "单张发票导入"));
}

TEST_F(Batch, ARefusedRequestGoesBackAndEndsTheRun)
{
    software.form = InvoicingSoftware::Form::text;
    // The braces are the same as the placeholder of fill(). They have to come out as they are,
    // which fails if the reason is used as part of a pattern instead of as a value.
    software.failure = "税号有误{}";
    // Of the outcome digits only 1 means issued; 0 and the others here are all refusals. The runs
    // follow each other in the same folders, so each also starts with the refusal of the run
    // before it in the result file.
    for (const int digit : {0, 2, 3, 9}) {
        software.failure_digit = digit;
        EXPECT_EQ(run(), "开票异常，税号有误{}") << digit;
        EXPECT_THAT(places(), ElementsAre("单张发票导入", "单张发票导入")) << digit;
    }

    // The text result is still there, but the XML form goes first.
    software.form = InvoicingSoftware::Form::xml;
    software.failure.clear();
    EXPECT_EQ(run(), all_done);
}

TEST_F(Batch, ARequestTakenWithoutAResultGoesBack)
{
    // A folder under the name of the XML result. It exists but is no result, so the run has to end
    // as if nothing were there.
    make_folder(folder.path("回写文件/1-甲.公司_开票结果.xml"));
    // The request goes to the backup folder without a word, as if the software had taken it. The
    // batch has to fetch it back from there, not from the import folder.
    each_second = [&] { move_file(folder.import_dir() + '/' + first, folder.backup_dir() + '/' + first); };
    EXPECT_EQ(run(), "开票异常，错误：未找到开票结果文件。");
    EXPECT_THAT(places(), ElementsAre("单张发票导入", "单张发票导入"));
}

TEST_F(Batch, TimesOutIfNobodyTakesTheRequest)
{
    each_second = [] {};
    EXPECT_EQ(run(), "开票异常，开具发票超时，请确认是否点击了批量开具，或网络连接是否正常。\n"
                     " 您可等待发票上传完成后，再次执行。");
    // The last wait logged carries the full limit, so the batch neither gives up a second early
    // nor waits on beyond it.
    EXPECT_EQ(sink.texts().filter("等待时间").last(), fill("等待时间：{}秒", longest_wait.count()));
    EXPECT_THAT(places(), ElementsAre("单张发票导入", "单张发票导入"));
}

TEST_F(Batch, ReadsTheResultOfARequestTakenInTheLastSecond)
{
    each_second = [&] {
        // Nothing happens until the longest wait is used up, so the request disappears at the last
        // look and must still be judged by its result. The count of the clock does not go back, so
        // the condition holds for the second request from its first second.
        if (clock.paused() >= longest_wait)
            software.issue_waiting();
    };
    EXPECT_EQ(run(), all_done);
    EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件"));
}

TEST_F(Batch, AStopTakesTheWaitingRequestBack)
{
    // The stop is asked for during the first second, while the request lies in the import folder
    // and nobody has taken it.
    each_second = [&] { sink.stop = true; };
    EXPECT_EQ(run(), stopped);
    // Even after the move back the result is judged once more, since the software may have
    // answered in between. The record stays too: the batch cannot tell whether the software had
    // already read the file, and the log says that the next start will wait for the answer.
    EXPECT_THAT(
        sink.texts().mid(8),
        ElementsAre(
            "等待时间：1秒", "恢复xml到导入文件夹。",
            fill("{}交给开票软件后尚无开票结果，开票软件可能正在开具它：下次点击“开始”时，先等待它的开票结果。", first),
            "开票结果判断"));
    EXPECT_THAT(places(), ElementsAre("单张发票导入", "单张发票导入"));
}

TEST_F(Batch, ARequestTakenAtTheMomentOfAStopCountsAndIsTheLast)
{
    // The line of the stop is sent between the last look and the move back. The invoicing software takes the request
    // then, or has only written its result when the move back is done.
    struct RacingSink final : MessageSink {
        RacingSink(InvoicingSoftware& rival, QString waiting, bool files_away)
            : rival(rival), waiting(std::move(waiting)), files_away(files_away)
        {
        }
        void send(const WorkerMessage& message) override
        {
            log << message.text;
            // Acts between the decision to take the request back and the move itself. With
            // `files_away` the request is issued and gone, so the move finds no file. Without it
            // the result alone is written, and the request, though it can still be moved, has been
            // issued.
            if (message.text.startsWith("恢复xml") && QFile::exists(waiting))
                files_away ? rival.issue(first) : rival.answer(first);
        }
        // The stop takes effect after the first second of waiting has been logged, so the request
        // has been handed over by then.
        bool stop_requested() const override { return log.contains("等待时间：1秒"); }

        InvoicingSoftware& rival;
        QString waiting;
        bool files_away;
        QStringList log;
    };

    for (const bool files_away : {true, false}) {
        empty_folders();
        queue_both();
        RacingSink racing(software, folder.import_dir() + '/' + first, files_away);
        // Calls run_batch directly, because the test needs its own sink. The pauses are therefore
        // not tied to `each_second`, and the software acts only from within send().
        EXPECT_EQ(run_batch(folder, clock, racing).closing.text, stopped) << files_away;
        EXPECT_EQ(racing.log.filter("开票成功").size(), 1) << files_away;
        EXPECT_THAT(places(), ElementsAre("备份文件", "单张发票导入")) << files_away;
    }
}

TEST_F(Batch, AccountsForTheRequestOfARunThatWasKilled)
{
    // Stands for the end of the program: nothing in the batch catches it.
    struct Killed {};
    // Issues whatever is waiting, without the default hook's demand for exactly one request.
    const auto issue = [this] { software.issue_waiting(); };
    const auto archive = [this] { move_file(folder.backup_dir() + '/' + first, folder.path("elsewhere.xml")); };
    // `before_the_kill` is what the software still does in the second in which the program dies,
    // and `before_the_next_run` what happens while it is not running. `account` is a part of the
    // line by which the next run explains what became of the request.
    const struct {
        const char* moment;
        std::function<void()> before_the_kill;
        std::function<void()> before_the_next_run;
        QStringList taken;
        const char* account;
        const char* first_place = "备份文件";
    } cases[] = {
        {"waiting", [] {}, [] {}, {first, second}, "仍在“导入文件”中，继续等待开票软件处理。"},
        {"after an offline limit",
         [this] {
             software.failure = "离线开票时间超限";
             software.issue_waiting();
             software.failure.clear();
         },
         [] {},
         {first, first, second},
         "离线开票时间超限，等待5秒。"},
        {"after the invoice", issue, [] {}, {first, second}, "开票成功，开始下一个。"},
        {"after the invoice, which has been filed", issue, archive, {first, second}, "已不在", ""},
    };
    for (const auto& [moment, before_the_kill, before_the_next_run, taken, account, first_place] : cases) {
        empty_folders();
        queue_both();
        software.taken.clear();
        each_second = [&] {
            // The software acts first and the kill follows in the same second, so the batch has no
            // chance to see the result before it ends.
            before_the_kill();
            throw Killed{};
        };
        EXPECT_THROW(run(), Killed) << moment;
        before_the_next_run();

        each_second = issue;
        EXPECT_EQ(run(), all_done) << moment;
        EXPECT_THAT(software.taken, ElementsAreArray(taken)) << moment;
        EXPECT_THAT(sink.texts().filter(account), Not(IsEmpty())) << moment;
        // The next run must not empty the import folder as at an ordinary start, because the
        // request in hand may still lie there. Deleting it would lose it.
        EXPECT_THAT(sink.texts().filter("正在删除"), IsEmpty()) << moment;
        EXPECT_THAT(places(), ElementsAre(first_place, "备份文件")) << moment;
    }
    EXPECT_EQ(run(), "单张发票导入文件夹不存在xml文件。") << "nothing is in hand any more";
}

TEST_F(Batch, ARequestThatTheResultCallsIssuedIsNeverQueuedAgain)
{
    // The invoicing software writes the result first and files the request away a moment later: the batch gives up
    // waiting in between.
    struct Killed {};
    const QString waiting = folder.import_dir() + '/' + first;
    // Builds a hook that writes the answer of the first request at `moment` but leaves its file in
    // the import folder, and then does `then`. Once that file has gone, the hook issues what waits
    // in the ordinary way.
    const auto answer_at = [this, waiting](std::chrono::seconds moment, std::function<void()> then) {
        // Copies what it needs, since the hook outlives this call and its parameters.
        return [=, this] {
            // paused() adds up over all the cases, so a moment of 1 s is already due at the first
            // second of the last case. The check of `taken` keeps the answer from being written
            // twice.
            if (!QFile::exists(waiting))
                software.issue_waiting();
            else if (clock.paused() >= moment && software.taken.isEmpty()) {
                software.answer(first);
                then();
            }
        };
    };
    const struct {
        const char* moment;
        std::function<void()> each_second;
        const char* closing;
    } cases[] = {
        {"a stop", answer_at(1s, [this] { sink.stop = true; }), stopped},
        {"the time-out", answer_at(longest_wait, [] {}), all_done},
        {"a kill", answer_at(1s, [] { throw Killed{}; }), nullptr},
    };
    for (const auto& [moment, each_second_then, closing] : cases) {
        empty_folders();
        queue_both();
        software.taken.clear();
        sink.stop = false;
        each_second = each_second_then;
        // A null closing marks the kill, for which run() throws and returns nothing.
        if (closing)
            EXPECT_EQ(run(), closing) << moment;
        else
            EXPECT_THROW(run(), Killed) << moment;

        sink.stop = false;
        each_second = [this] { software.issue_waiting(); };
        // After the time-out the first run has already gone on to the second request and finished
        // the queue, so this run finds nothing. After the stop and the kill the second request is
        // still to be issued.
        EXPECT_THAT(run(), AnyOf(all_done, "单张发票导入文件夹不存在xml文件。")) << moment;
        EXPECT_THAT(software.taken, ElementsAre(first, second)) << moment;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << moment;
    }
}

TEST_F(Batch, NoMoveReplacesAFileOfTheSameName)
{
    const QString queued = folder.path(QString("单张发票导入/") + first);
    // Puts the request through the software without the batch: it is moved to the import folder,
    // answered and filed in the backup folder.
    const auto issued_earlier = [this] {
        make_folder(folder.import_dir());
        move_file(folder.path(QString("单张发票导入/") + first), folder.import_dir() + '/' + first);
        software.issue(first);
    };
    const auto refused_earlier = [=, this] {
        software.failure = "税号有误";
        issued_earlier();
        software.failure.clear();
    };
    const auto waiting_earlier = [this] {
        make_folder(folder.import_dir());
        move_file(folder.path(QString("单张发票导入/") + first), folder.import_dir() + '/' + first);
    };
    const auto taken_earlier = [this] {
        make_folder(folder.backup_dir());
        move_file(folder.path(QString("单张发票导入/") + first), folder.backup_dir() + '/' + first);
    };
    // Which copy to keep, if the result says.
    const QString keep_the_taken = fill("请保留“备份文件”中的{0}，删除“单张发票导入”中的{0}", first);
    const QString keep_the_queued = fill("请把“备份文件”中的{0}移到别处，保留“单张发票导入”中的{0}", first);
    // `in_hand` says whether the record names the request, `other` where the earlier copy lies,
    // and `advice` which parts of the closing line tell the user what copy to keep. That depends
    // on the result: the copy in the backup folder if it was issued, the queued one if it was
    // refused, and both choices if no result can be read.
    const struct {
        const char* case_name;
        std::function<void()> before;
        bool in_hand;
        const char* other;
        QStringList advice;
    } cases[] = {
        {"in hand, waiting", waiting_earlier, true, "导入文件", {}},
        {"in hand, refused", refused_earlier, true, "备份文件", {"开票结果为未开具（税号有误）：" + keep_the_queued}},
        {"in hand, issued", issued_earlier, true, "备份文件", {"开票结果为开具成功：" + keep_the_taken}},
        {"issued by an earlier batch", issued_earlier, false, "备份文件", {"开票结果为开具成功：" + keep_the_taken}},
        {"taken by an earlier batch, without a result",
         taken_earlier,
         false,
         "备份文件",
         {"没有可读的开票结果：请在开票软件中查看", "已开具的，" + keep_the_taken, "未开具的，" + keep_the_queued}},
    };
    for (const auto& [case_name, before, in_hand, other, advice] : cases) {
        empty_folders();
        remove_file(folder.path(InFlight::file_name));
        queue_both();
        before();
        // The record is written after `before` has put the file where it lies, as a batch that was
        // broken off would have left both.
        if (in_hand)
            InFlight(folder).hand_over(first);
        // A second file of the same name but with other content, so that the checks below can tell
        // which of the two is in which place.
        folder.put(QString("单张发票导入/") + first, "queued again");
        software.taken.clear();

        const QString other_path = folder.path(fill("{}/{}", other, first));
        const QString closing = run();
        EXPECT_THAT(closing, AllOf(Holds("开票异常，无法移动文件"), Holds(QDir::toNativeSeparators(queued)),
                                   Holds(QDir::toNativeSeparators(other_path))))
            << case_name;
        for (const QString& step : advice)
            EXPECT_THAT(closing, Holds(step)) << case_name;
        // For a copy that is still waiting in the import folder nothing is decided yet, so the
        // message must not tell the user to keep one of the two.
        if (advice.isEmpty()) {
            EXPECT_THAT(closing, Not(Holds("请保留"))) << case_name;
        }
        EXPECT_EQ(read_bytes(queued), "queued again") << case_name;
        EXPECT_EQ(read_bytes(other_path), bytes_of(first)) << case_name;
        EXPECT_THAT(software.taken, IsEmpty()) << case_name;
        EXPECT_THAT(sink.texts().filter("正在删除"), IsEmpty()) << case_name;
    }
}

TEST_F(Batch, ARecordThatNamesNoFileEndsTheStartBeforeAnythingIsDeleted)
{
    const QString record = folder.path(InFlight::file_name);
    // A usable record gives one bare file name, once a byte-order mark and the blanks and line
    // ends around it have been dropped. With nothing left, with a dot name, or with a slash or
    // backslash that leads into another folder, it names no file of the queue. The start must then
    // end before the import folder is emptied.
    const struct {
        QByteArray content;
        bool usable;
    } cases[] = {
        {"", false},
        {" \r\n", false},
        {"\xff\xfe", false},
        {".", false},
        {"..", false},
        {"单张发票导入/x.xml", false},
        {"a\\b.xml", false},
        {QByteArray(first) + "\r\n", true},
        {QByteArray(first) + "\n", true},
        // As an editor saves it.
        {"\xef\xbb\xbf" + QByteArray(first), true},
        {"\t" + QByteArray(first) + " \r\n", true},
        {"\xef\xbb\xbf \r\n", false},
    };
    for (const auto& [content, usable] : cases) {
        // The first request lies in the import folder and not in the queue. If the record were
        // taken for absent, the start would empty that folder and delete its only copy.
        empty_folders();
        folder.put(QString("单张发票导入/") + second, bytes_of(second));
        folder.put(QString("导入文件/") + first, bytes_of(first));
        folder.put(InFlight::file_name, content);

        const QString closing = run();
        if (usable) {
            EXPECT_EQ(closing, all_done) << content.toStdString();
            // The name was read correctly if the batch goes on waiting for this very request
            // instead of handing it over again.
            EXPECT_THAT(sink.texts(), Contains(fill("{}仍在“导入文件”中，继续等待开票软件处理。", first)))
                << content.toStdString();
            EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << content.toStdString();
        } else {
            EXPECT_THAT(closing, AllOf(Holds("开票异常，"), Holds(InFlight::file_name), Holds("“导入文件”")))
                << content.toStdString();
            EXPECT_THAT(places(), ElementsAre("导入文件", "单张发票导入")) << content.toStdString();
            // The record is left byte for byte as it was, so the user can still look into it.
            EXPECT_EQ(read_bytes(record), content);
        }
        EXPECT_THAT(sink.texts().filter("正在删除"), IsEmpty()) << content.toStdString();
    }

    remove_file(record);
    // A folder where the record should be cannot be read as a file. That is an error to report,
    // not the same as having no record.
    make_folder(record);
    EXPECT_THAT(run(), AllOf(Holds("开票异常，"), Holds(InFlight::file_name)));
}

TEST_F(Batch, DoingWhatTheMessageOfAnUnusableRecordSaysLosesAndRepeatsNothing)
{
    const struct {
        const char* request;
        bool issued;
        const char* move_to;
    } cases[] = {
        {"not issued", false, "单张发票导入"},
        {"issued", true, "备份文件"},
    };
    for (const auto& [request, issued, move_to] : cases) {
        empty_folders();
        software.taken.clear();
        software.issued.clear();
        folder.put(QString("单张发票导入/") + second, bytes_of(second));
        folder.put(QString("导入文件/") + first, bytes_of(first));
        // Writes the result but leaves the request in the import folder, so its place does not
        // show whether it has been issued. The user has to look in the software, as the message
        // asks.
        if (issued)
            software.answer(first);
        folder.put(InFlight::file_name, "\xff");

        EXPECT_THAT(run(), AllOf(Holds("未开具的，请移回“单张发票导入”"), Holds("已开具的，请移至“备份文件”"),
                                 Holds("然后删除batch_request.txt")))
            << request;
        // These two steps are what the message tells the user to do: move the request by its
        // state, then delete the record. The order counts, since a start without a record empties
        // the import folder.
        move_file(folder.import_dir() + '/' + first, folder.path(fill("{}/{}", move_to, first)));
        remove_file(folder.path(InFlight::file_name));

        EXPECT_EQ(run(), all_done) << request;
        // One entry for each request in both cases: in one the first was issued before the run, in
        // the other during it.
        EXPECT_THAT(software.issued, ElementsAre(first, second)) << request;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << request;
        EXPECT_THAT(folder.names("回写文件"), ElementsAre("1-甲.公司_开票结果.xml", "2-乙_开票结果.xml")) << request;
    }
}

TEST_F(Batch, ANameWithBlanksAroundIsNotHandedOver)
{
    // The record would give it back without them, naming another file.
    folder.put("单张发票导入/ 0.xml", "");
    // This file comes up before the two ordinary requests, so the run ends with none of them
    // handed over. The file stays in the queue under its name, and no record is left that would
    // hold up the next start.
    EXPECT_EQ(run(), "开票异常，无法导入“ 0.xml”：文件名的前后不能有空白，请改名后再导入。");
    EXPECT_THAT(software.taken, IsEmpty());
    EXPECT_TRUE(QFile::exists(folder.path("单张发票导入/ 0.xml")));
    EXPECT_FALSE(QFile::exists(folder.path(InFlight::file_name)));
}

TEST_F(Batch, NoRequestWhoseResultSaysIssuedIsHandedOver)
{
    // Copied back into the queue by hand, or answered at last for an earlier hand-off just as it goes out again.
    const QString queued = QDir::toNativeSeparators(folder.path(QString("单张发票导入/") + first));
    const struct {
        const char* case_name;
        InvoicingSoftware::Form form;
        bool just_now;
        bool refused_before = false;
    } cases[] = {
        {"copied back, the XML form", InvoicingSoftware::Form::xml, false},
        {"copied back, the text form", InvoicingSoftware::Form::text, false},
        {"copied back, the text form after a refusal in the XML form", InvoicingSoftware::Form::text, false, true},
        {"answered just now", InvoicingSoftware::Form::xml, true},
    };
    for (const auto& [case_name, form, just_now, refused_before] : cases) {
        empty_folders();
        queue_both();
        // Leaves a refusal in the XML result beside the success in the text result. A success in
        // either form has to keep the request back, whatever the other form says.
        if (refused_before)
            answer_first(InvoicingSoftware::Form::xml, "离线开票时间超限");
        // Has to follow answer_first, which sets the form back to XML.
        software.form = form;
        if (!just_now)
            software.answer(first, bytes_of(first));
        each_line = [&, just_now](const QString& line) {
            // This line is logged after the request has been chosen and before it is moved. An
            // answer that arrives here is noticed only if the results are looked at once more
            // right before the hand-over.
            if (just_now && line == "开始导入:" + queued)
                software.answer(first, bytes_of(first));
        };
        software.taken.clear();
        EXPECT_EQ(run(), all_done) << case_name;
        EXPECT_THAT(lines_between("开始导入:" + queued, "判断文件是否存在"),
                    ElementsAre(fill("{}的开票结果已是开具成功，已移至“备份文件”，不再导入。", first), "开票结果判断",
                                Holds("开票成功，开始下一个。")))
            << case_name;
        // answer() counts as a take by the software. In the case answered during the run that
        // entry is in the list; in the others it was cleared before the run. In none of them does
        // the first request reach the import folder.
        EXPECT_EQ(software.taken, just_now ? QStringList({first, second}) : QStringList({second})) << case_name;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
    }
}

TEST_F(Batch, AnAnswerIsAResultThatTheHandOffHasNotFound)
{
    // Each offline limit leaves a refusal behind, in the form of that moment.
    const auto refused_earlier = [this](InvoicingSoftware::Form form) {
        // Leaves a refusal that was there before the hand-over. It must not be taken for the
        // answer to it, whichever form the real answer has.
        return [this, form] { answer_first(form, "离线开票时间超限"); };
    };
    const auto issue = [this](InvoicingSoftware::Form form) {
        return [this, form] {
            software.form = form;
            software.issue_waiting();
        };
    };
    // Files the request away without writing a result. The old refusal is then all that can be
    // read, and the batch has to report that there is no result, not retry on the strength of that
    // refusal.
    const auto take_silently = [this] {
        for (const QString& name : software.waiting())
            software.file_away(name);
    };
    const struct {
        const char* case_name;
        std::function<void()> before;
        std::function<void()> each_second;
        const char* closing;
        const char* first_place;
    } cases[] = {
        {"an XML refusal, then issued in the text form", refused_earlier(InvoicingSoftware::Form::xml),
         issue(InvoicingSoftware::Form::text), all_done, "备份文件"},
        {"a text refusal, then issued in the XML form", refused_earlier(InvoicingSoftware::Form::text),
         issue(InvoicingSoftware::Form::xml), all_done, "备份文件"},
        {"a refusal, then taken without an answer", refused_earlier(InvoicingSoftware::Form::xml), take_silently,
         "开票异常，错误：未找到开票结果文件。", "单张发票导入"},
    };
    for (const auto& [case_name, before, each_second_then, closing, first_place] : cases) {
        empty_folders();
        queue_both();
        before();
        // The refusal written by `before` counts as a take, but belongs to no hand-over of this
        // run.
        software.taken.clear();
        each_second = each_second_then;
        EXPECT_EQ(run(), closing) << case_name;
        EXPECT_THAT(places(), ElementsAre(first_place, closing == all_done ? "备份文件" : "单张发票导入")) << case_name;
        // Without an answer, the request stays in hand, since the answer may yet come.
        EXPECT_EQ(QFile::exists(folder.path(InFlight::file_name)), closing != all_done) << case_name;
        remove_file(folder.path(InFlight::file_name));
    }
}

/// The record of a request that a run took back into the queue, at `taken_back` by the clock; no answer has come.
class TakenBack : public Batch {
protected:
    void take_back(const QDateTime& taken_back)
    {
        empty_folders();
        queue_both();
        remove_file(folder.path(InFlight::file_name));
        InFlight in_flight(folder);
        // The file stays in the queue all the time; only the record is written here, first as
        // handed over and then as taken back at the given time.
        HandedOver request = in_flight.hand_over(first);
        in_flight.take_back(request, taken_back);
        software.taken.clear();
        sink.stop = false;
        // While the batch waits for the answer to a request taken back, the import folder is
        // empty, so the default hook with its demand for one waiting request would fail.
        each_second = [this] { software.issue_waiting(); };
    }

    /// The seconds counted before anything was handed over.
    qsizetype seconds_waited() const
    {
        return lines_between(fill("{}取回时开票软件可能正在开具它，等待它的开票结果。", first), "清空导入文件")
            .filter("等待时间")
            .size();
    }
};

TEST_F(TakenBack, TheNextRunWaitsForTheAnswerUntilTheLongestWaitHasPassedSinceTheTakeBack)
{
    // `seconds` is what is left of the longest wait. After 100 s it is that much shorter, and
    // after 1000 s nothing is left. A take-back that seems to lie 1000 s ahead counts as just now:
    // the wait is the full one, and not 1000 s longer.
    const struct {
        const char* case_name;
        std::chrono::seconds ago;
        qsizetype seconds;
    } cases[] = {
        {"just now", 0s, longest_wait.count()},
        {"100 s ago", 100s, (longest_wait - 100s).count()},
        {"long ago", 1000s, 0},
        {"in what is now the future, after the clock went back", -1000s, longest_wait.count()},
    };
    for (const auto& [case_name, ago, seconds] : cases) {
        // A negative `ago` becomes a time in the future here.
        take_back(clock.now().addSecs(-ago.count()));
        EXPECT_EQ(run(), all_done) << case_name;
        EXPECT_EQ(seconds_waited(), seconds) << case_name;
        EXPECT_THAT(sink.texts(), Contains(fill("{}取回后{}秒内开票软件没有写出开票结果，视为开票软件未接收它。", first,
                                                longest_wait.count())))
            << case_name;
        EXPECT_THAT(software.taken, ElementsAre(first, second)) << case_name;
    }

    // A record of the older form keeps only the name: any result is the answer, and nothing is waited for.
    take_back(clock.now());
    // Replaces the record by the bare name, with neither a time nor a note of the results that
    // stood there at the hand-over.
    folder.put(InFlight::file_name, first);
    answer_first(InvoicingSoftware::Form::text, "");
    EXPECT_EQ(run(), all_done);
    EXPECT_THAT(sink.texts(), Contains(fill("{}取回后已由开票软件开具，已移至“备份文件”，不再导入。", first)));
    // The one second belongs to the second request. The answer to the first was found without
    // waiting.
    EXPECT_THAT(sink.texts().filter("等待时间"), ElementsAre("等待时间：1秒"));
    EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件"));
}

TEST_F(TakenBack, TheWaitEndsWithTheAnswerOrAStopAndGoesOnAfterAKill)
{
    struct Killed {};
    std::chrono::milliseconds begun{};
    // Builds a hook that does `then` in the second in which exactly `moment` has passed since
    // `begun`, and lets the software work in each second. `begun` is captured by reference because
    // each case sets it anew, whereas the rest is copied since the hook outlives this call.
    const auto at = [&](std::chrono::seconds moment, std::function<void()> then) {
        return [=, this, &begun] {
            if (clock.paused() - begun == moment)
                then();
            // Comes after `then`, so a kill thrown there leaves this second without any work by
            // the software.
            software.issue_waiting();
        };
    };
    const auto answer = [this](const char* failure) {
        return [this, failure] { answer_first(InvoicingSoftware::Form::xml, failure); };
    };
    // `seconds` is the wait for the answer in the first run, except for the kill, where it is that
    // of the run after it: 100 s are already over, so the longest wait less 100 s remains.
    const struct {
        const char* case_name;
        std::function<void()> each_second;
        const char* closing;
        qsizetype seconds;
        QStringList taken;
    } cases[] = {
        {"issued", at(10s, answer("")), all_done, 10, {first, second}},
        {"refused", at(10s, answer("离线开票时间超限")), all_done, 10, {first, first, second}},
        {"结束", at(10s, [this] { sink.stop = true; }), stopped, 10, {first, second}},
        {"a kill", at(100s, [] { throw Killed{}; }), nullptr, (longest_wait - 100s).count(), {first, second}},
        // The wait counts its own seconds, whatever is done to the clock meanwhile.
        {"the clock set back",
         at(10s, [this] { clock.start = clock.start.addSecs(-3600); }),
         all_done,
         longest_wait.count(),
         {first, second}},
        {"the clock set forward",
         at(10s, [this] { clock.start = clock.start.addSecs(3600); }),
         all_done,
         longest_wait.count(),
         {first, second}},
        // A result that is still being written is no answer yet.
        {"a result still being written",
         [&, this] {
             if (clock.paused() - begun == 5s)
                 folder.put("回写文件/" + ProgramFolder::result_names(first).front(), "<?xml");
             // Builds the hook for the full answer and calls it at once, so that this second also
             // does the ordinary work. The half document written at 5 s must not end the wait,
             // which is why ten seconds are expected and not five.
             at(10s, answer(""))();
         },
         all_done,
         10,
         {first, second}},
    };
    for (const auto& [case_name, each_second_then, closing, seconds, taken] : cases) {
        take_back(clock.now());
        // Kept for comparison: a stop or a kill during the wait must not alter the record. With a
        // new time in it, each start would begin the full wait again.
        const QByteArray record = read_bytes(folder.path(InFlight::file_name));
        begun = clock.paused();
        each_second = each_second_then;
        if (closing) {
            EXPECT_EQ(run(), closing) << case_name;
            EXPECT_EQ(seconds_waited(), seconds) << case_name;
        } else {
            EXPECT_THROW(run(), Killed) << case_name;
        }
        // True for the stop and for the kill, whose closing is null. Both leave the wait
        // unfinished, and another run has to complete it.
        if (closing != all_done) {
            EXPECT_EQ(read_bytes(folder.path(InFlight::file_name)), record) << case_name;
            if (closing) {
                EXPECT_THAT(sink.texts(), Contains(Holds("下次点击“开始”时，先等待它的开票结果。"))) << case_name;
            }
            each_second = [this] { software.issue_waiting(); };
            sink.stop = false;
            EXPECT_EQ(run(), all_done) << case_name;
            if (!closing) {
                EXPECT_EQ(seconds_waited(), seconds) << case_name;
            }
        }
        EXPECT_THAT(software.taken, ElementsAreArray(taken)) << case_name;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
    }
}

TEST_F(Batch, AKillAfterTheGuardHasFiledAnIssuedRequestLeavesNothingToJudge)
{
    struct Killed {};
    answer_first(InvoicingSoftware::Form::xml, ""); // an issued request, copied back into the queue
    // Ends the program at the line that reports the request as already issued and filed.
    each_line = [](const QString& line) {
        if (line.contains("的开票结果已是开具成功"))
            throw Killed{};
    };
    EXPECT_THROW(run(), Killed);
    // By the time this line is logged, the record is gone as well. If it still named the request,
    // the next start would have to judge a request that is already settled.
    EXPECT_FALSE(QFile::exists(folder.path(InFlight::file_name)));
    each_line = nullptr;
    EXPECT_EQ(run(), all_done);
    EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件"));
    // The entry for the first request comes from answer_first at the top of the test, not from a
    // hand-over.
    EXPECT_THAT(software.taken, ElementsAre(first, second));
}

/// The invoicing software takes three seconds to issue a request, which stays in the import folder meanwhile.
class SlowBatch : public Batch {
protected:
    void reset()
    {
        empty_folders();
        remove_file(folder.path(InFlight::file_name));
        queue_both();
        software.taken.clear();
        software.issued.clear();
        slow.emplace(software, 3, 3);
        // The software works on while the batch sits out an offline limit, so those seconds have
        // to reach it too. If they did not, its late results would come later than the plans say.
        every_pause_passes = true;
        sink.stop = false;
        each_second = [this] { slow->second(); };
        // It notices a take-back at once, not only at its next second.
        each_line = [this](const QString&) { slow->look(); };
    }

    /// The first request is dealt with as `plan` says, the second in three seconds.
    void reset(const SlowInvoicingSoftware::Plan& plan)
    {
        reset();
        // Replaces the software that reset() has just made. The hooks set there reach the new one,
        // since they go through `slow` at each call. `plan` is copied because the reference ends
        // with this call.
        slow.emplace(software, [plan](const QString& name) {
            return name == first ? plan : SlowInvoicingSoftware::Plan{.seconds = 3};
        });
    }

    /// Runs until all is done, and returns the closing lines.
    QStringList run_until_done()
    {
        QStringList closing;
        // Four starts at most: if the batch got stuck, the test would fail for want of the closing
        // line instead of running for ever.
        for (int start = 0; start < 4 && !closing.contains(all_done); ++start)
            closing << run();
        return closing;
    }

    /// The next run issues what has not been, and nothing twice.
    void expect_the_next_run_to_finish(const char* account, const char* moment)
    {
        sink.stop = false;
        each_second = [this] { slow->second(); };
        EXPECT_EQ(run(), all_done) << moment;
        EXPECT_THAT(sink.texts().filter(account), Not(IsEmpty())) << moment;
        // `issued` has been collected since reset(), so an invoice from the run before counts too.
        // Two invoices for one request would show up as a third entry.
        EXPECT_THAT(software.issued, ElementsAre(first, second)) << moment;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << moment;
    }

    /// New for each case, since it remembers what it has issued.
    std::optional<SlowInvoicingSoftware> slow{std::in_place, software, 3, 3};
};

TEST_F(SlowBatch, ARequestTakenBackWhileItIsIssuedIsJudgedByItsResultBeforeItCouldGoOutAgain)
{
    std::chrono::milliseconds begun{};
    const struct {
        const char* moment;
        std::function<void()> each_second;
        const char* closing;
    } cases[] = {
        {"结束",
         [this] {
             slow->second();
             // Asks for the stop as soon as the software has begun to work on a request, which is
             // before its three seconds are over.
             sink.stop = slow->busy();
         },
         stopped},
        {"the time-out",
         [&, this] {
             // The software starts so late that the batch gives up waiting while the request is
             // still being worked on; the check of busy() below makes sure of it.
             if (clock.paused() - begun >= longest_wait - 2s)
                 slow->second();
         },
         "开票异常，开具发票超时，请确认是否点击了批量开具，或网络连接是否正常。\n 您可等待发票上传完成后，再次执行。"},
    };
    for (const auto& [moment, each_second_then, closing] : cases) {
        reset();
        begun = clock.paused();
        each_second = each_second_then;
        EXPECT_EQ(run(), closing) << moment;
        EXPECT_THAT(places(), ElementsAre("单张发票导入", "单张发票导入")) << moment;
        // The request lies in the queue again and is being issued at the same time. This is the
        // state in which a start could issue it twice.
        EXPECT_TRUE(slow->busy()) << moment;
        // The result comes seconds after the request has been taken back.
        while (slow->busy())
            slow->second();
        expect_the_next_run_to_finish("取回后已由开票软件开具，已移至“备份文件”，不再导入。", moment);
        EXPECT_THAT(software.taken, ElementsAre(first, second)) << moment;
    }
}

TEST_F(SlowBatch, TheNextRunLooksForTheResultOfTheRequestInHandWhereverItLies)
{
    // Leaves the request in `holder` with a record that names it, as a run that was killed would.
    const auto in_hand = [this](const char* holder) {
        make_folder(folder.path(holder));
        move_file(folder.path(QString("单张发票导入/") + first), folder.path(fill("{}/{}", holder, first)));
        InFlight(folder).hand_over(first);
    };
    const struct {
        const char* moment;
        std::function<void()> before;
        const char* account;
        QStringList taken;
    } cases[] = {
        {"killed while the software issues it",
         [&] {
             in_hand("导入文件");
             // One of the three seconds is over when the batch starts, so it meets a request that
             // is already being worked on.
             slow->second();
         },
         "继续等待开票软件处理",
         {first, second}},
        {"killed after it was taken back, and issued",
         [&] {
             software.answer(first, bytes_of(first));
             in_hand("单张发票导入");
         },
         "不再导入",
         {first, second}},
        {"killed after it was taken back, and refused",
         [&] {
             software.failure = "离线开票时间超限";
             software.answer(first, bytes_of(first));
             software.failure.clear();
             in_hand("单张发票导入");
         },
         "检查上次未完成的xml",
         {first, first, second}},
    };
    for (const auto& [moment, before, account, taken] : cases) {
        reset();
        before();
        expect_the_next_run_to_finish(account, moment);
        EXPECT_THAT(software.taken, ElementsAreArray(taken)) << moment;
        // The request is dealt with where it lies; the log may not show a move back into the
        // queue.
        EXPECT_THAT(sink.texts().filter("恢复xml"), IsEmpty()) << moment;
    }
}

TEST_F(SlowBatch, AStartAtOnceWaitsForTheAnswerToARequestTakenBackWhileItIsIssued)
{
    // Comes before both other names, so a batch that simply took the next request from the queue
    // would hand this one over while the answer to the first is still awaited.
    constexpr auto older = "0-丙.xml";
    const auto refused_earlier = [this](InvoicingSoftware::Form form) {
        return [this, form] { answer_first(form, "离线开票时间超限"); };
    };
    // Stops the run in the first second in which the software is at work on the request.
    const auto stop_while_issuing = [this] {
        slow->second();
        sink.stop = slow->busy();
    };
    std::chrono::milliseconds begun{};
    const auto time_out_while_issuing = [&, this] {
        if (clock.paused() - begun >= longest_wait - 2s)
            slow->second();
    };
    const struct {
        const char* case_name;
        std::function<void()> before;
        std::function<void()> each_second;
        bool older_queued;
    } cases[] = {
        {"结束, and an older request queued", [] {}, stop_while_issuing, true},
        {"结束, and an old refusal in the same form", refused_earlier(InvoicingSoftware::Form::xml), stop_while_issuing,
         false},
        {"结束, and an old refusal in the other form", refused_earlier(InvoicingSoftware::Form::text),
         stop_while_issuing, false},
        {"the time-out, and an older request queued", [] {}, time_out_while_issuing, true},
    };
    for (const auto& [case_name, before, each_second_then, older_queued] : cases) {
        reset();
        remove_file(folder.path(QString("单张发票导入/") + older));
        before();
        begun = clock.paused();
        each_second = each_second_then;
        EXPECT_THAT(run(), AnyOf(stopped, Holds("开票异常，开具发票超时"))) << case_name;
        ASSERT_TRUE(slow->busy()) << case_name;
        // Put there only after the first run has ended. Earlier, it would have been the request
        // handed over, and the one stopped halfway.
        if (older_queued)
            folder.put(QString("单张发票导入/") + older, "older");

        each_second = [this] { slow->second(); };
        sink.stop = false;
        EXPECT_EQ(run(), all_done) << case_name;
        // Everything between the check of the old request and the emptying of the import folder:
        // the part of the run that comes before any new hand-over.
        QStringList recovery = lines_between("检查上次未完成的xml：" + QString(first), "清空导入文件");
        EXPECT_THAT(recovery.filter("等待时间"), Not(IsEmpty())) << case_name;
        // How many seconds the answer takes differs from case to case, so the lines that count
        // them are dropped before the rest is compared in full.
        recovery.erase(std::remove_if(recovery.begin(), recovery.end(),
                                      [](const QString& line) { return line.startsWith("等待时间"); }),
                       recovery.end());
        EXPECT_THAT(recovery, ElementsAre(fill("{}取回时开票软件可能正在开具它，等待它的开票结果。", first),
                                          fill("{}取回后已由开票软件开具，已移至“备份文件”，不再导入。", first),
                                          "开票结果判断", Holds("开票成功")))
            << case_name << ": nothing goes out before the answer";
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
        EXPECT_EQ(slow->takes(first), 1) << case_name;
        EXPECT_THAT(slow->repeats, IsEmpty()) << case_name;
        EXPECT_EQ(QFile::exists(folder.path(QString("备份文件/") + older)), older_queued) << case_name;
    }
}

TEST_F(SlowBatch, ARequestTakenWithoutAResultIsWaitedForByTheNextStart)
{
    using enum SlowInvoicingSoftware::Plan::Writing;
    using enum InvoicingSoftware::Form;
    // The software files the request away after 1 s and writes its result only seconds later. The
    // first run finds the request gone and no result, and ends; the second must wait for that
    // result and not hand the request over again.
    const struct {
        const char* case_name;
        SlowInvoicingSoftware::Plan plan;
    } cases[] = {
        {"no result until 4 s after the move", {.seconds = 1, .writing = after_the_move, .late_seconds = 4}},
        {"no result until 2 s after the move, in the text form",
         {.seconds = 1, .form = text, .writing = after_the_move, .late_seconds = 2}},
    };
    for (const auto& [case_name, plan] : cases) {
        reset(plan);
        EXPECT_EQ(run(), "开票异常，错误：未找到开票结果文件。") << case_name;
        EXPECT_THAT(
            sink.texts(),
            Contains(fill(
                "{}交给开票软件后尚无开票结果，开票软件可能正在开具它：下次点击“开始”时，先等待它的开票结果。", first)))
            << case_name;
        EXPECT_THAT(places(), ElementsAre("单张发票导入", "单张发票导入")) << case_name;

        // 开始 at once.
        EXPECT_EQ(run(), all_done) << case_name;
        EXPECT_THAT(lines_between("检查上次未完成的xml：" + QString(first), "清空导入文件"),
                    AllOf(Contains(fill("{}取回时开票软件可能正在开具它，等待它的开票结果。", first)),
                          Contains(fill("{}取回后已由开票软件开具，已移至“备份文件”，不再导入。", first))))
            << case_name;
        EXPECT_EQ(slow->takes(first), 1) << case_name;
        EXPECT_THAT(slow->repeats, IsEmpty()) << case_name;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
    }
}

TEST_F(SlowBatch, AResultThatIsNotWholeYetIsWaitedForWhereTheRequestLies)
{
    using enum SlowInvoicingSoftware::Plan::Writing;
    using Piece = SlowInvoicingSoftware::Plan::Piece;
    using enum InvoicingSoftware::Form;
    const QString xml_result = QDir::toNativeSeparators(folder.path("回写文件/1-甲.公司_开票结果.xml"));
    // In all these cases the request is already in the backup folder when the result is begun but
    // not complete. The batch then waits on with the request left there, so a single run finishes.
    // An empty `waiting` means that no particular line is asked for.
    const struct {
        const char* case_name;
        SlowInvoicingSoftware::Plan plan;
        QString waiting;
    } cases[] = {
        {"an empty result, written in full 3 s after the move",
         {.seconds = 1, .writing = in_two_pieces, .late_seconds = 3},
         {}},
        {"a result that makes no sense, written anew 3 s after the move",
         {.seconds = 1, .writing = in_two_pieces, .late_seconds = 3, .first_piece = 0.5, .piece = Piece::garbage},
         fill("{}的开票结果文件无法识别（{}），等待开票软件写出可读的开票结果。", first, xml_result)},
        {"half a result, and the rest 2 s after the move",
         {.seconds = 2, .writing = in_two_pieces, .late_seconds = 2, .first_piece = 0.9},
         fill("{}的开票结果文件还没有写完整（{}），等待开票软件写完。", first, xml_result)},
        {"half a result in the text form, and beside it a refusal in the other form",
         {.seconds = 2,
          .form = text,
          .writing = in_two_pieces,
          .late_seconds = 3,
          .first_piece = 0.7,
          .other_form_failure = "离线开票时间超限"},
         {}},
    };
    for (const auto& [case_name, plan, waiting] : cases) {
        reset(plan);
        EXPECT_EQ(run(), all_done) << case_name;
        if (!waiting.isEmpty()) {
            EXPECT_THAT(sink.texts(), Contains(waiting)) << case_name;
        }
        EXPECT_EQ(slow->takes(first), 1) << case_name;
        EXPECT_THAT(slow->repeats, IsEmpty()) << case_name;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
    }
    // 结束 ends the wait: the request is back in the queue, and stays in hand as one that the software took.
    reset({.seconds = 1, .writing = in_two_pieces, .late_seconds = 2000, .first_piece = 0.9});
    int seconds = 0;
    each_second = [&, this] {
        slow->second();
        // The rest of the result is due after 2000 s, so at the tenth second the batch is certain
        // to be still waiting for it.
        if (++seconds == 10)
            sink.stop = true;
    };
    EXPECT_EQ(run(), stopped);
    EXPECT_THAT(places(), ElementsAre("单张发票导入", "单张发票导入"));
    // The record has to say that the software took the request, since after the move back its
    // place in the queue no longer shows it. The next start decides by this whether it may hand
    // the request over again by itself.
    EXPECT_EQ(InFlight(folder).read()->taken_by_software, true);
}

TEST_F(SlowBatch, ATakeBackKeepsItsTimeBeforeTheRequestMoves)
{
    // The record cannot be written when the request is taken back. Had the request moved first, it would lie in the
    // queue with a record that does not say that the software may still be issuing it.
    const QString fault = folder.path(QString(InFlight::file_name) + ".part");
    // In each case the folder named as the record with .part added gets in the way of writing it,
    // at the very moment when the take-back is due.
    const struct {
        const char* case_name;
        SlowInvoicingSoftware::Plan plan;
        std::function<void()> each_second;
    } cases[] = {
        {"结束 while the software issues it",
         {.seconds = 3},
         [&, this] {
             slow->second();
             // Done once, at the first second in which the software is busy. The obstacle is set
             // up before the stop is asked for, so the take-back that follows is bound to meet it.
             if (slow->busy() && !sink.stop) {
                 make_folder(fault);
                 sink.stop = true;
             }
         }},
        {"taken without a result",
         {.seconds = 1, .writing = SlowInvoicingSoftware::Plan::Writing::after_the_move, .late_seconds = 4},
         [&, this] {
             slow->second();
             if (QFile::exists(folder.path(QString("备份文件/") + first)))
                 make_folder(fault);
         }},
    };
    for (const auto& [case_name, plan, each_second_then] : cases) {
        reset(plan);
        each_second = each_second_then;
        // The run ends with an error about the record. What is tested comes after it: once the
        // obstacle is gone, further starts must finish with the first request taken a single time.
        EXPECT_THAT(run(), AllOf(Holds("开票异常，"), Holds(InFlight::file_name))) << case_name;
        QDir(fault).removeRecursively();
        sink.stop = false;
        each_second = [this] { slow->second(); };
        EXPECT_THAT(run_until_done(), Contains(all_done)) << case_name;
        EXPECT_EQ(slow->takes(first), 1) << case_name;
        EXPECT_THAT(slow->repeats, IsEmpty()) << case_name;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
    }
}

TEST_F(SlowBatch, AResultCountsOnceItIsWholeAndOnlyForTheHandOffThatItAnswers)
{
    using enum SlowInvoicingSoftware::Plan::Writing;
    using enum InvoicingSoftware::Form;
    using Piece = SlowInvoicingSoftware::Plan::Piece;
    // The first request is refused in two pieces, with the move between them, and issued when it comes again; its
    // result is then written only after the move. Or it is issued at once, in a result whose first response is a
    // refusal.
    const struct {
        const char* case_name;
        InvoicingSoftware::Form form;
        Piece piece;
        const char* failure;
        int late_seconds;
    } cases[] = {
        {"XML up to the end of the message", xml, Piece::response, "离线开票时间超限", 7},
        {"text without its line end", text, Piece::response, "离线开票时间超限", 7},
        {"XML whole but for its last line end", xml, Piece::whole, "离线开票时间超限", 7},
        {"text, and a blank line after it", text, Piece::whole, "离线开票时间超限", 7},
        {"XML up to the end of the message, not an offline limit", xml, Piece::response, "购方税号错误", 7},
        {"XML issued after a refusal, up to the end of the refusal", xml, Piece::response, "", 7},
        // A whole refusal line without its line end, with more of the same result after it, is told from a finished
        // result only by time: the batch waits six seconds before it hands such a refusal over again.
        {"text issued after a refusal, up to the end of the refusal", text, Piece::response, "", 5},
    };
    for (const auto& [case_name, form, piece, failure, late_seconds] : cases) {
        reset();
        int readings = 0;
        slow.emplace(software, [&](const QString& name) -> SlowInvoicingSoftware::Plan {
            if (name != first)
                return {.seconds = 3};
            // The first time the request is read, its result comes in two pieces. Any later time
            // it is issued with a result 8 s after the move, so the batch cannot fall back on a
            // quick success.
            if (readings++ == 0)
                return {.seconds = 1,
                        .form = form,
                        .failure = failure,
                        .writing = in_two_pieces,
                        .late_seconds = late_seconds,
                        .piece = piece,
                        .earlier_failure = *failure ? "" : "离线开票时间超限"};
            return {.seconds = 1, .form = form, .writing = after_the_move, .late_seconds = 8};
        });
        QStringList log;
        each_line = [&](const QString& line) {
            // The hook replaces the one set by reset(), so it has to let the software look as
            // well.
            slow->look();
            // Collected here because run() clears the sink, and these cases may take several
            // starts.
            log << line;
        };
        const QStringList closing = run_until_done();
        EXPECT_THAT(closing, Contains(all_done)) << case_name;
        // A request that was refused has to come a second time, and one that was issued in the end
        // must not.
        EXPECT_EQ(slow->takes(first), *failure ? 2 : 1) << case_name;
        EXPECT_THAT(slow->repeats, IsEmpty()) << case_name;
        EXPECT_THAT(software.issued, ElementsAre(first, second)) << case_name;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
        if (*failure) {
            // An offline refusal appears in the log and another one in the closing line, so both
            // are searched together. Judging a result at its first piece and again when it is
            // whole would give two entries.
            EXPECT_EQ((log + closing).filter(failure).size(), 1) << case_name << ": the refusal is logged once";
        }
    }
}

TEST_F(SlowBatch, ARefusalWithoutItsLineEndThatASuccessLineFollowsAfterATakeBackIsIssuedOnce)
{
    // 结束 while the software issues the first request: it writes a refusal line without its line end, and 4 s later
    // the success line below it. 开始 at once waits for the answer; the refusal that comes first must not send the
    // request out again before the rest has come.
    reset({.seconds = 1,
           .form = InvoicingSoftware::Form::text,
           .writing = SlowInvoicingSoftware::Plan::Writing::in_two_pieces,
           .late_seconds = 4,
           .piece = SlowInvoicingSoftware::Plan::Piece::response,
           .earlier_failure = "离线开票时间超限"});
    each_second = [this] {
        slow->second();
        // Ends the run as soon as the software has begun, so both pieces of the result are written
        // after the take-back.
        sink.stop = slow->busy();
    };
    EXPECT_EQ(run(), stopped);
    ASSERT_TRUE(slow->busy());
    sink.stop = false;
    each_second = [this] { slow->second(); };
    EXPECT_EQ(run(), all_done);
    // This is the line of the check before a hand-over, not the one of the wait after a take-back.
    // The refusal ended that wait, and the request was about to go out again. It was held for the
    // six seconds that such a refusal must stand, and within them, at 4 s, the success line
    // arrived.
    EXPECT_THAT(sink.texts(), Contains(fill("{}的开票结果已是开具成功，已移至“备份文件”，不再导入。", first)));
    EXPECT_EQ(slow->takes(first), 1);
    EXPECT_THAT(slow->repeats, IsEmpty());
    EXPECT_THAT(software.issued, ElementsAre(first, second));
    EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件"));
}

TEST_F(SlowBatch, ARequestTakenWithoutAReadableAnswerWaitsForTheUsersWord)
{
    using enum SlowInvoicingSoftware::Plan::Writing;
    // The name comes in at {0} each time. {1} is the longest wait in seconds, {2} the backup
    // folder, and {3} says since when the wait has been counted: since the take-back or since the
    // software took the request.
    const auto users_word = [this](const char* since) {
        return fill("{0}已由开票软件接收，但{3}{1}秒内开票软件没有写出可读的开票结果，{0}可能已经开具，因此不再自动交给"
                    "开票软件。请先在开票软件中查看{0}是否已经开具：已开具的，请把“单张发票导入”中的{0}移到“备份文件”"
                    "（{2}）；未开具的，请再点击“开始”，它将重新交给开票软件。",
                    first, longest_wait.count(), QDir::toNativeSeparators(folder.backup_dir()), since);
    };
    const struct {
        const char* case_name;
        SlowInvoicingSoftware::Plan plan;
        const char* first_closing;
    } cases[] = {
        {"issued, and nothing written", {.seconds = 1, .writing = never}, "开票异常，错误：未找到开票结果文件。"},
        {"refused, and nothing written",
         {.seconds = 1, .failure = "购方税号错误", .writing = never},
         "开票异常，错误：未找到开票结果文件。"},
        // The run waits for the rest where the request lies, and asks at once.
        {"issued, and half written",
         {.seconds = 1, .writing = in_two_pieces, .late_seconds = 2000, .first_piece = 0.5},
         nullptr},
    };
    for (const auto& [case_name, plan, first_closing] : cases) {
        int readings = 0;
        reset();
        slow.emplace(software, [&](const QString& name) {
            // The plan of the case holds for the first reading alone. If the user sends the
            // request again, it is issued in three seconds like the second one.
            return name == first && readings++ == 0 ? plan : SlowInvoicingSoftware::Plan{.seconds = 3};
        });
        // With nothing written, the first run ends at once without a result, and it takes another
        // start to sit out the wait. With half a result the first run waits by itself, so there is
        // no separate closing to check.
        if (first_closing) {
            EXPECT_THAT(run(), Holds(first_closing)) << case_name;
        }
        // The next 开始 waits the whole wait, and then asks the user; or the first one, if a result has been begun.
        EXPECT_EQ(run(), failure_line(users_word(first_closing ? "取回后" : "接收后"))) << case_name;
        EXPECT_EQ(sink.texts().filter("等待时间").last(), fill("等待时间：{}秒", longest_wait.count())) << case_name;
        EXPECT_THAT(places(), ElementsAre("单张发票导入", "单张发票导入")) << case_name;
        // The run hands the question to its caller but does not note it as asked. If it did, a
        // kill before the box was shown would let the next start send the request out without the
        // user having been asked.
        EXPECT_FALSE(InFlight(folder).read().value().user_asked) << case_name << ": nobody has seen the question yet";
        // Killed before its box was shown: the next 开始 asks again, and hands nothing over.
        EXPECT_EQ(run(), failure_line(users_word("取回后"))) << case_name;
        EXPECT_THAT(sink.texts().filter("开始导入:"), IsEmpty()) << case_name;
        see_the_question();
        const auto record = InFlight(folder).read();
        EXPECT_TRUE(record && record->user_asked) << case_name;
        // Time alone must not release the request, even long after the longest wait.
        for (int second = 0; second < 1000; ++second)
            slow->second();
        EXPECT_EQ(slow->takes(first), 1) << case_name << ": nothing goes out without the user's word";

        // The user looks in the software, once it has done what it does, and does what the message says.
        while (slow->busy())
            slow->second();
        // With an empty failure the software has really issued the request, and the user moves it
        // to the backup folder. In the refused case the user leaves it in the queue and starts
        // again, which now counts as permission to hand it over a second time.
        const bool issued = plan.failure.isEmpty();
        if (issued)
            move_file(folder.path(QString("单张发票导入/") + first), folder.path(QString("备份文件/") + first));
        EXPECT_EQ(run(), all_done) << case_name;
        EXPECT_EQ(slow->takes(first), issued ? 1 : 2) << case_name;
        EXPECT_THAT(slow->repeats, IsEmpty()) << case_name;
        EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
    }
}

TEST_F(Batch, ARequestWhoseResultIsStillBeingWrittenIsWaitedForBeforeItIsHandedOver)
{
    using enum InvoicingSoftware::Form;
    const struct {
        const char* case_name;
        InvoicingSoftware::Form form;
        std::optional<int> finished_after; ///< seconds
        qsizetype seconds;                 ///< waited before anything goes on
    } cases[] = {
        {"XML, finished 5 s later", xml, 5, 5},
        // Its success line is cut short, and counts at once: nothing after it could undo it.
        {"text without its last line end, never finished", text, std::nullopt, 0},
        {"XML, never finished", xml, std::nullopt, longest_wait.count()},
    };
    for (const auto& [case_name, form, finished_after, seconds] : cases) {
        empty_folders();
        queue_both();
        software.form = form;
        software.taken.clear();
        // Counts as a take by the software. This is why `taken` holds the first request further
        // down, although the batch hands nothing over.
        const InvoicingSoftware::Result result = software.result_of(first, bytes_of(first));
        // Writes only a part of the result: the XML up to but without its closing tag, the text
        // without the two bytes of its last line end.
        software.write(result, form == xml ? result.bytes.indexOf("</business>") : result.bytes.size() - 2);
        int waited = 0;
        each_second = [&] {
            // An empty optional is equal to no number, so a result that is never finished is never
            // written again.
            if (++waited == finished_after)
                software.write(result);
            software.issue_waiting();
        };
        const QString closing = run();
        // Counts the seconds between the choice of the first request and that of the next one. If
        // the run ends there, the count goes on to the end of the log.
        EXPECT_EQ(lines_between("开始导入:" + QDir::toNativeSeparators(folder.path(QString("单张发票导入/") + first)),
                                "开始导入:")
                      .filter("等待时间")
                      .size(),
                  seconds)
            << case_name;
        if (finished_after || form == text) {
            EXPECT_EQ(closing, all_done) << case_name;
            EXPECT_THAT(sink.texts(), Contains(fill("{}的开票结果已是开具成功，已移至“备份文件”，不再导入。", first)))
                << case_name;
            EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件")) << case_name;
            continue;
        }
        // The run ends, but nothing is in hand: whatever the user does next needs no question.
        EXPECT_EQ(closing,
                  failure_line(fill(
                      "{0}的开票结果文件（{1}）在{2}秒内一直没有写完整，开票软件可能正在开具{0}，因此没有交给开票软件。"
                      "请先在开票软件中查看{0}是否已经开具：已开具的，请把“单张发票导入”中的{0}移到“备份文件”（{3}）；"
                      "未开具的，请删除这个开票结果文件，再点击“开始”。",
                      first, QDir::toNativeSeparators(result.path), longest_wait.count(),
                      QDir::toNativeSeparators(folder.backup_dir()))))
            << case_name;
        EXPECT_THAT(places(), ElementsAre("单张发票导入", "单张发票导入")) << case_name;
        // The request was not handed over, so there must be no record. Otherwise the next start
        // would ask about it, although the message has already told the user all there is to do.
        EXPECT_FALSE(QFile::exists(folder.path(InFlight::file_name))) << case_name;
        EXPECT_THAT(software.taken, ElementsAre(first)) << case_name << ": nothing has been handed over";
    }
}

TEST_F(Batch, AResultThatMakesNoSenseDoesNotKeepItsRequestFromGoingOut)
{
    // Unlike a result that breaks off in the middle, these contents give no sign that an answer
    // has been begun, so they must not hold the request back for the longest wait or end the run.
    for (const QByteArray& content : {QByteArray(), QByteArray("\r\n"), QByteArray("<business></business>")}) {
        empty_folders();
        queue_both();
        folder.put("回写文件/" + ProgramFolder::result_names(first).back(), content);
        software.taken.clear();
        each_second = [this] { software.issue_waiting(); };
        EXPECT_EQ(run(), all_done) << content.toStdString();
        EXPECT_THAT(software.taken, ElementsAre(first, second)) << content.toStdString();
    }
}

TEST_F(TakenBack, WhatTheSoftwareTookOrBeganToAnswerIsNotHandedOverAfterTheWait)
{
    // The request may go out again by itself after the wait only if the record says that the
    // software had not taken it, and no result has been left half written. Where the record does
    // not say, it is treated like a request that was taken, and the user is asked.
    const struct {
        const char* case_name;
        std::optional<bool> taken_by_software; ///< nothing for a record that does not say, as an older one
        const char* result;
        bool handed_over;
        const char* older_record = nullptr; ///< all that the record holds, as an older version wrote it
    } cases[] = {
        {"taken back before the software took it", false, nullptr, true},
        {"taken back from the backup folder", true, nullptr, false},
        {"taken back before the software took it, with half a result", false, "<?xml", false},
        {"taken back before the software took it, with a refusal", false, "", true},
        {"taken back by an older version, which did not say whether the software took it", std::nullopt, nullptr,
         false},
        {"kept by an older version as the name alone", std::nullopt, nullptr, false, "1-甲.公司.xml\n"},
        {"kept by an older version as the name alone, without a line end", std::nullopt, nullptr, false,
         "1-甲.公司.xml"},
    };
    for (const auto& [case_name, taken_by_software, result, handed_over, older_record] : cases) {
        take_back(clock.now());
        HandedOver request = *InFlight(folder).read();
        // Writes the record again with the mark that the case needs. For a record without the mark
        // the value does not matter, since the mark is removed or the whole record replaced below.
        InFlight(folder).take_back(request, clock.now(), taken_by_software.value_or(false));
        if (!taken_by_software) {
            QByteArray record = read_bytes(folder.path(InFlight::file_name));
            folder.put(InFlight::file_name,
                       older_record ? QByteArray(older_record) : record.replace("not_taken_by_software\n", ""));
            // Makes sure of the setup: if the wording of the mark changed, the replacement would
            // do nothing, and the case would test something else.
            ASSERT_EQ(InFlight(folder).read()->taken_by_software, std::nullopt);
        }
        // Three settings: a null pointer leaves no result, an empty string stands for a whole
        // offline refusal, and any other text is written as it is, as a result that has only been
        // begun.
        if (result && *result)
            folder.put("回写文件/" + ProgramFolder::result_names(first).front(), result);
        else if (result)
            answer_first(InvoicingSoftware::Form::xml, "离线开票时间超限");
        const QString closing = run();
        EXPECT_EQ(closing == all_done, handed_over) << case_name;
        EXPECT_EQ(sink.texts().filter("开始导入:").filter(first).size(), handed_over ? 1 : 0) << case_name;
        // Only a complete refusal may be logged as the answer. The half result must not be.
        EXPECT_EQ(sink.texts().contains(fill("{}取回后开票软件写出的开票结果为未开具：离线开票时间超限", first)),
                  result && !*result)
            << case_name << ": a refusal during the wait is logged";
        if (!handed_over) {
            EXPECT_THAT(closing, Holds(fill("{}已由开票软件接收，但", first))) << case_name;
            see_the_question();
            const auto record = InFlight(folder).read();
            EXPECT_TRUE(record && record->user_asked) << case_name;
        }
    }
}

TEST_F(TakenBack, ARecordOfTheNameAloneTakesOnlyAResultWrittenAfterItForItsAnswer)
{
    // The software refused the request an hour before the record was written, and may have issued it since.
    const struct {
        const char* case_name;
        const char* line_end;
        bool issued_during_the_wait;
    } cases[] = {
        {"the name and a line end", "\n", false},
        {"the name alone", "", false},
        {"the name and a line end, and issued 5 s into the run", "\n", true},
        {"the name alone, and issued 5 s into the run", "", true},
    };
    for (const auto& [case_name, line_end, issued_during_the_wait] : cases) {
        take_back(clock.now());
        answer_first(InvoicingSoftware::Form::xml, "离线开票时间超限");
        QFile result(folder.path("回写文件/" + ProgramFolder::result_names(first).front()));
        // Makes the refusal an hour older than the record that is written next. A record of the
        // bare name keeps no note of the results, so the times of the files are what tells an old
        // result from an answer.
        ASSERT_TRUE(result.open(QIODevice::ReadWrite) &&
                    result.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        folder.put(InFlight::file_name, QByteArray(first) + line_end);
        const std::chrono::milliseconds begun = clock.paused();
        each_second = [&, issued = issued_during_the_wait] {
            if (issued && clock.paused() - begun == 5s)
                answer_first(InvoicingSoftware::Form::xml, "");
            software.issue_waiting();
        };

        const QString closing = run();
        // In none of the cases may the first request go out again: either it has been issued
        // meanwhile, or the user has to be asked.
        EXPECT_THAT(sink.texts().filter("开始导入:").filter(first), IsEmpty()) << case_name;
        if (issued_during_the_wait) {
            EXPECT_EQ(closing, all_done) << case_name;
            EXPECT_THAT(sink.texts(), Contains(fill("{}取回后已由开票软件开具，已移至“备份文件”，不再导入。", first)))
                << case_name;
            EXPECT_EQ(seconds_waited(), 5) << case_name;
        } else {
            EXPECT_THAT(closing, Holds(fill("{}已由开票软件接收，但", first))) << case_name;
            EXPECT_EQ(seconds_waited(), longest_wait.count()) << case_name;
        }
    }
}

TEST_F(TakenBack, WhatAResultThatWasNotWholeAtTheHandOverGrowsByIsNoAnswerToIt)
{
    // As a record of an older version may keep it: the result was still being written when the request was handed
    // over, and its rest, which holds a second response, comes only after the take-back.
    const QString result = "回写文件/" + ProgramFolder::result_names(first).front();
    // Stops after the first message, before its response is closed, so the result is not whole
    // when the request is handed over.
    const QByteArray begun = "<business><RESPONSE_COMMON_FPKJ><RETURNCODE>9999</RETURNCODE><RETURNMSG>甲</RETURNMSG>";
    empty_folders();
    queue_both();
    remove_file(folder.path(InFlight::file_name));
    folder.put(result, begun);
    InFlight in_flight(folder);
    HandedOver request = in_flight.hand_over(first);
    in_flight.take_back(request, clock.now());
    // The part added holds a complete second response with an offline refusal. If whatever follows
    // the old length counted as new, that refusal would be logged as the answer.
    folder.put(result, begun + "</RESPONSE_COMMON_FPKJ><RESPONSE_COMMON_FPKJ><RETURNCODE>9999</RETURNCODE>"
                               "<RETURNMSG>离线开票时间超限</RETURNMSG></RESPONSE_COMMON_FPKJ></business>");
    each_second = [this] { software.issue_waiting(); };
    EXPECT_EQ(run(), all_done);
    // The full wait shows that no answer was seen. The request then goes out again by itself,
    // since the record does not say that the software took it.
    EXPECT_EQ(seconds_waited(), longest_wait.count());
    EXPECT_THAT(sink.texts().filter("取回后开票软件写出的开票结果为未开具"), IsEmpty());
    EXPECT_THAT(places(), ElementsAre("备份文件", "备份文件"));
}

TEST_F(Batch, AFileThatCannotBeMovedEndsTheRunAndStaysWhereItIs)
{
    // A folder with the name of the request at the place where it should go makes the move fail.
    const auto block = [&](const char* holder) { make_folder(folder.path(fill("{}/{}", holder, first))); };
    // One case for each move: from the queue to the import folder, back from there after the
    // time-out, and back from the backup folder after a refusal. `place` is where the request lay
    // when its move failed, and where it has to stay.
    const struct {
        std::function<void()> before;
        std::function<void()> while_waiting;
        const char* place;
    } cases[] = {
        {[&] { block("导入文件"); }, [] {}, "单张发票导入"},
        {[] {}, [&] { block("单张发票导入"); }, "导入文件"},
        {[] {},
         [&] {
             block("单张发票导入");
             software.issue_waiting();
         },
         "备份文件"},
    };
    software.failure = "离线开票时间超限";
    for (const auto& [before, while_waiting, place] : cases) {
        QDir(file_pool(folder)).removeRecursively();
        QDir(folder.import_dir()).removeRecursively();
        remove_file(folder.path(InFlight::file_name));
        queue_both();
        before();
        each_second = while_waiting;
        EXPECT_THAT(run(), AllOf(Holds("开票异常，无法移动文件"), Holds(first))) << place;
        EXPECT_THAT(places(), ElementsAre(place, "单张发票导入"));
    }
}

TEST_F(Batch, AQueueThatHasVanishedIsNoSuccess)
{
    each_second = [&] {
        software.issue_waiting();
        // The first request has been issued when the queue disappears. The batch then cannot read
        // the folder for the next one, and it must not take that for an empty queue and report
        // that all is done.
        QDir().rename(file_pool(folder), folder.path("elsewhere"));
    };
    EXPECT_THAT(run(), Holds("开票异常，无法读取文件夹"));
}

} // namespace
} // namespace teskar::test
