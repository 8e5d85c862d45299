#include "base/files.h"
#include "base/in_flight.h"
#include "base/text.h"
#include "batch/hand_off.h"
#include "batch/queue.h"
#include "batch/run_batch.h"
#include "support/fake_clock.h"
#include "support/invoicing_software.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

#include <QRandomGenerator>

#include <iostream>
#include <random>

// Batches against a slow invoicing software under the test clock, with stops, time-outs, kills and restarts at random
// moments. Each run of the batch draws from a seed of its own; TESKAR_SEED=N starts at seed N, TESKAR_RUNS=N sets how
// many runs there are, so that TESKAR_SEED=N TESKAR_RUNS=1 repeats one that failed.
namespace teskar::test {
namespace {

using namespace std::chrono_literals;

constexpr auto all_done = "全部xml文件已经导入完成，请检查。";
constexpr auto nothing_queued = "单张发票导入文件夹不存在xml文件。";
constexpr auto success_line = "开票成功，开始下一个。";

/// Stands for the end of the program: nothing in the batch catches it.
struct Killed {};

/// A few requests in the queue and all that may befall them while batches issue them, drawn from one seed. At the end,
/// batches run without being disturbed until the queue is empty.
class Scenario {
public:
    Scenario(const ScratchFolder& folder, quint64 seed) : folder_(folder), random_(seed)
    {
        for (const QString holder : {"单张发票导入", "导入文件", "备份文件", "回写文件"})
            QDir(folder_.path(holder)).removeRecursively();
        remove_file(folder_.path(InFlight::file_name));
        for (int request = between(1, 4); request > 0; --request)
            queue(fill("r{}.xml", request));
        if (chance(0.3))
            issue_before(requests_.first());
        // Some softwares leave the last line of a text result without its line end, and some add each result below
        // the earlier ones in the same file.
        software_.ends_last_line = chance(0.7);
        software_.appends = chance(0.3);
        note(fill("the software {} its last lines and {} its results",
                  software_.ends_last_line ? "ends" : "does not end", software_.appends ? "appends" : "replaces"));
        software_beside_.log = [this](const QString& step) { note("software: " + step); };
        clock_.on_pause = [this](std::chrono::milliseconds duration) {
            for (auto second = 0s; second < duration; ++second)
                pass_second();
        };
    }

    /// What went wrong, if anything.
    QStringList play()
    {
        for (int start = 0; start < 12; ++start) {
            const QString closing = run();
            if (closing == all_done)
                break;
            do_what_the_user_is_asked(closing);
            const int seconds = chance(0.8) ? between(0, 3) : between(200, 400);
            for (int second = 0; second < seconds; ++second)
                clock_.pause(1s);
        }
        calm_ = true;
        software_beside_.polling = true;
        QString closing;
        for (int start = 0; start < 8 && closing != all_done && closing != nothing_queued; ++start) {
            closing = run();
            do_what_the_user_is_asked(closing);
        }
        if (closing != all_done && closing != nothing_queued)
            problems_ << "undisturbed batches end with " + closing;
        expect_each_issued_once();
        if (!problems_.isEmpty() && qEnvironmentVariableIntValue("TESKAR_RUNS") == 1)
            problems_ << "the log:" << journal_;
        return problems_;
    }

private:
    struct Sink final : MessageSink {
        explicit Sink(Scenario& scenario) : scenario(scenario) {}
        void send(const WorkerMessage& message) override { scenario.logged(message.text); }
        bool stop_requested() const override { return stop; }

        Scenario& scenario;
        bool stop = false;
    };

    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
    int between(int fewest, int most) { return std::uniform_int_distribution(fewest, most)(random_); }

    void queue(const QString& name)
    {
        folder_.put("单张发票导入/" + name, "request " + name.toUtf8());
        requests_ << name;
        note("queued " + name);
    }

    /// A request that the software has issued, put back into the queue by hand: its result already says issued.
    void issue_before(const QString& name)
    {
        const QString queued = folder_.path("单张发票导入/" + name);
        make_folder(folder_.import_dir());
        move_file(queued, folder_.import_dir() + '/' + name);
        issuing_before_ = true;
        while (QFile::exists(folder_.import_dir() + '/' + name) || software_beside_.busy())
            software_beside_.second();
        issuing_before_ = false;
        move_file(folder_.backup_dir() + '/' + name, queued);
        note("issued before: " + name);
    }

    /// An older request, put back into the queue by hand: it comes first.
    void drop_older()
    {
        if (requests_.size() < 6)
            queue(fill("o{}.xml", requests_.size()));
    }

    /// A run that ends for the user's word on a request that the software may have issued: the user looks in the
    /// software, once it has done what it does, and files the request in 备份文件 if it is issued, or else leaves it
    /// to the next 开始.
    void do_what_the_user_is_asked(const QString& closing)
    {
        if (const auto question = std::exchange(question_, std::nullopt)) {
            // The window keeps that the user has been asked once the box has been shown, unless it is killed first.
            if (chance(0.1)) {
                note("killed before the question was shown");
                return;
            }
            InFlight(folder_).ask_user(*question);
        }
        static const QRegularExpression asked =
            regex("^开票异常，(.*?)(已由开票软件接收，但|的开票结果文件还没有写完整)");
        const QRegularExpressionMatch match = asked.match(closing);
        if (!match.hasMatch())
            return;
        const QString name = match.captured(1);
        for (int second = 0; second < 1000 && software_beside_.busy(); ++second)
            software_beside_.second();
        const QString queued = folder_.path("单张发票导入/" + name);
        const bool issued = software_.issued.contains(name);
        note(fill("the user finds {} {}", name, issued ? "issued" : "not issued"));
        if (issued && QFile::exists(queued))
            move_file(queued, folder_.path("备份文件/" + name));
    }

    /// Returns the closing line, or nothing after a kill.
    QString run()
    {
        Sink sink(*this);
        sink_ = &sink;
        in_hand_.clear();
        question_.reset();
        QString closing;
        try {
            const BatchEnd end = run_batch(folder_, clock_, sink);
            closing = end.closing.text;
            question_ = end.question;
        } catch (const Killed&) {
        }
        sink_ = nullptr;
        if (closing == all_done && QFile::exists(folder_.path(InFlight::file_name)))
            problems_ << "a record is left after " + closing;
        return closing;
    }

    SlowInvoicingSoftware::Plan plan(const QString& /*name*/)
    {
        using Writing = SlowInvoicingSoftware::Plan::Writing;
        if (calm_ || issuing_before_)
            return {.seconds = between(0, 2),
                    .form = chance(0.5) ? InvoicingSoftware::Form::xml : InvoicingSoftware::Form::text};
        SlowInvoicingSoftware::Plan plan;
        const int speed = between(0, 99);
        // The slowest come near the longest wait of a hand-off, on either side of it.
        const int longest = int(longest_wait.count());
        plan.seconds = speed < 25   ? 0
                       : speed < 75 ? between(1, 8)
                       : speed < 90 ? between(9, 60)
                                    : between(longest - 21, longest + 19);
        plan.form = chance(0.5) ? InvoicingSoftware::Form::xml : InvoicingSoftware::Form::text;
        const int answer = between(0, 99);
        if (answer >= 55) {
            const char* limits[] = {"离线开票时间超限", "离线发票累计金额超限", "存在未上传发票"};
            plan.failure = answer < 85 ? limits[between(0, 2)] : "购方税号有误";
            plan.failure_digit = answer < 95 ? 0 : between(2, 3);
        } else if (chance(0.25)) {
            // The other form says the opposite, as a stale or mistaken answer would.
            plan.other_form_failure = chance(0.5) ? "离线开票时间超限" : "购方税号有误";
        } else if (chance(0.3)) {
            // Its first response is a refusal, which only the rest of the result outdoes.
            plan.earlier_failure = "离线开票时间超限";
        }
        // Whether the result is written before the request is filed away, as it should be, after it, or in two pieces
        // around it.
        const int writing = between(0, 99);
        plan.writing = writing < 40   ? Writing::before_the_move
                       : writing < 75 ? Writing::in_two_pieces
                       : writing < 90 ? Writing::after_the_move
                                      : Writing::never;
        // Often enough beyond the offline wait that the rest of a refusal comes after the next hand-off.
        plan.late_seconds = chance(0.5) ? between(1, 5) : between(6, 60);
        // A first piece that the batch could mistake for the whole result, or one that it can make nothing of yet.
        using Piece = SlowInvoicingSoftware::Plan::Piece;
        const Piece pieces[] = {Piece::part, Piece::response, Piece::whole};
        plan.piece = pieces[between(0, 2)];
        plan.first_piece = std::uniform_real_distribution(0.0, 1.0)(random_);
        // A text line written whole but without its line end, with more of the same result after it, can be told
        // from a finished result only by time: the batch hands such a refusal over again only once it has stood six
        // seconds, within which the rest must come.
        if (plan.form == InvoicingSoftware::Form::text && plan.piece == Piece::response &&
            !plan.earlier_failure.isEmpty())
            plan.late_seconds = std::min(plan.late_seconds, 5);
        return plan;
    }

    void pass_second()
    {
        if (!calm_) {
            if (software_beside_.polling ? chance(0.002) : chance(0.02))
                software_beside_.polling = !software_beside_.polling;
            if (chance(0.001))
                drop_older();
        }
        software_beside_.second();
        if (!calm_ && sink_) {
            if (chance(0.004)) {
                note("结束");
                sink_->stop = true;
            }
            if (chance(0.001)) {
                note("killed");
                throw Killed{};
            }
        }
    }

    void note(const QString& event)
    {
        const QString line = fill("{} {}", clock_.paused().count() / 1000, event);
        if (!(event.startsWith("等待时间") && journal_.last().contains("等待时间")))
            journal_ << line;
        else
            journal_.last() = line;
    }

    void logged(const QString& line)
    {
        note(line);
        software_beside_.look();
        if (line.startsWith("开始导入:"))
            in_hand_ = QFileInfo(QDir::fromNativeSeparators(line.mid(QString("开始导入:").size()))).fileName();
        else if (line.startsWith("检查上次未完成的xml："))
            in_hand_ = line.section("：", 1);
        else if (line.startsWith(success_line) && !software_.issued.contains(in_hand_))
            problems_ << fill("{} reported for {}, which is not issued", success_line, in_hand_);
        if (calm_)
            return;
        // The software goes on meanwhile, and may answer between any two steps of the batch.
        if (chance(0.01) && software_beside_.busy()) {
            note("the software answers now");
            software_beside_.answer_now();
        }
        if (chance(0.002))
            drop_older();
        if (chance(0.004)) {
            note("killed");
            throw Killed{};
        }
    }

    void expect_each_issued_once()
    {
        problems_ << software_beside_.repeats;
        QStringList issued = software_.issued;
        issued.sort();
        requests_.sort();
        if (issued != requests_)
            problems_ << fill("issued {} of {}", issued.join(' '), requests_.join(' '));
        for (const QString& name : requests_) {
            const QString path = folder_.path("备份文件/" + name);
            if (!QFile::exists(path) || read_bytes(path) != "request " + name.toUtf8())
                problems_ << name + " is not whole in 备份文件";
        }
        if (!(folder_.names("单张发票导入") + folder_.names("导入文件")).isEmpty())
            problems_ << "left over: " + (folder_.names("单张发票导入") + folder_.names("导入文件")).join(' ');
        if (QFile::exists(folder_.path(InFlight::file_name)))
            problems_ << "a record is left at the end";
    }

    const ScratchFolder& folder_;
    std::mt19937_64 random_;
    FakeClock clock_;
    InvoicingSoftware software_{folder_};
    SlowInvoicingSoftware software_beside_{software_, [this](const QString& name) { return plan(name); }};
    Sink* sink_ = nullptr;
    bool calm_ = false;
    bool issuing_before_ = false;
    QStringList requests_;
    QString in_hand_;
    std::optional<HandedOver> question_; ///< what the last run's closing line asks the user about
    QStringList problems_;
    QStringList journal_{"start"};
};

TEST(RandomBatch, NoRequestIsLostOrIssuedTwiceWhateverBefallsTheBatch)
{
    const ScratchFolder folder;
    const quint64 first_seed = qEnvironmentVariableIsSet("TESKAR_SEED")
                                   ? qEnvironmentVariable("TESKAR_SEED").toULongLong()
                                   : QRandomGenerator::system()->generate64() >> 16;
    const int runs = qEnvironmentVariableIsSet("TESKAR_RUNS") ? qEnvironmentVariableIntValue("TESKAR_RUNS") : 300;
    // Before the first run, so that a sanitizer's abort or a time-out, which print no failure, still show it.
    std::cerr << "TESKAR_SEED=" << first_seed << " TESKAR_RUNS=" << runs << std::endl;
    int failed = 0;
    for (quint64 seed = first_seed; seed < first_seed + quint64(runs); ++seed) {
        if (const QStringList problems = Scenario(folder, seed).play(); !problems.isEmpty()) {
            if (++failed <= 3)
                ADD_FAILURE() << "TESKAR_SEED=" << seed << " TESKAR_RUNS=1:\n" << problems.join('\n');
        }
    }
    EXPECT_EQ(failed, 0) << "of " << runs << " runs from TESKAR_SEED=" << first_seed;
}

TEST(RandomBatch, TheRunsThatOnceFoundARequestIssuedTwiceIssueEachOnce)
{
    const ScratchFolder folder;
    for (const auto& [seed, what] : std::initializer_list<std::pair<quint64, const char*>>{
             {270742833568621, "a refusal without its last line end came after a take-back, and the rest of its "
                               "result, which said issued, seconds later: a hold of a second handed the request over "
                               "again before the rest had come"},
             // The softwares that add each result below the earlier ones.
             {147677814452574, "a first piece that adds nothing to the earlier refusal in the file still changed its "
                               "time, and so passed for that refusal given again"},
             {603567990192, "a refusal in the other form came before the first byte of the result that said issued"},
             {372639351074, "the refusal of an earlier reading came too late to be told from the answer to the next "
                            "hand-over, which issued the request and wrote nothing"}})
        EXPECT_THAT(Scenario(folder, seed).play(), testing::IsEmpty()) << what << " (seed " << seed << ")";
}

} // namespace
} // namespace teskar::test
