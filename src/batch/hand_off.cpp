#include "batch/hand_off.h"

#include "base/encoding.h"
#include "base/files.h"
#include "base/in_flight.h"
#include "base/text.h"
#include "batch/kp_res.h"
#include "batch/queue.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>

namespace teskar {
namespace {

using namespace std::chrono_literals;
using Outcome = HandOff::Outcome;

constexpr auto time_out_text =
    "开具发票超时，请确认是否点击了批量开具，或网络连接是否正常。\n 您可等待发票上传完成后，再次执行。";
constexpr auto taking_back_text = "恢复xml到导入文件夹。";
constexpr auto stopped_text = "主动结束。";
constexpr auto no_result_text = "错误：未找到开票结果文件。";

/// Where one request lies on its way: in the queue, waiting in the import folder, or taken by the invoicing software.
struct RequestPaths {
    RequestPaths(const ProgramFolder& folder, const QString& queued)
        : name(QFileInfo(queued).fileName()), queued(queued), waiting(folder.import_dir() + '/' + name),
          taken(folder.backup_dir() + '/' + name)
    {
    }

    QString name;
    QString queued;
    QString waiting;
    QString taken;
};

HandOff announce_stop(MessageSink& sink)
{
    sink.notice(taking_back_text);
    return {Outcome::stopped, stopped_text};
}

enum class Waited { done, stopped, out };

/// Waits a second at a time, each counted in the log, until `done` holds, for `most` at the longest, and only while the
/// user has not asked the batch to stop. `done` is asked before each second and once after the last; `first_line`, if
/// any, goes to the log before the first second.
Waited wait_until(const std::function<bool()>& done, std::chrono::seconds most, const QString& first_line,
                  const Clock& clock, MessageSink& sink)
{
    for (auto waited = 0s; !done();) {
        if (waited >= most)
            return Waited::out;
        if (waited == 0s && !first_line.isEmpty())
            sink.notice(first_line);
        if (sink.stop_requested())
            return Waited::stopped;
        clock.pause(1s);
        waited += 1s;
        sink.notice(fill("等待时间：{}秒", waited.count()));
    }
    return Waited::done;
}

/// Moves the request on, unless the invoicing software has moved it away first. False in that case.
bool move_unless_taken(const QString& from, const QString& to)
{
    try {
        move_new_file(from, to);
        return true;
    } catch (const Error&) {
        if (QFileInfo::exists(from))
            throw;
        return false;
    }
}

/// Of a result file, the part that answers a hand-off, if any.
using AnswerPart = std::function<std::optional<QByteArray>(ResultForm)>;

/// A text result whose last line lacks its line end counts as whole once it has stood unchanged this long. A software
/// that leaves the line end off writes each result in one go, its bytes milliseconds apart, so a second without a
/// change means that it is done.
constexpr std::chrono::seconds settling_time{1};

/// How long a refusal in text whose last line lacks its line end must have stood before it may end the run, or before
/// its request is handed over again. A line written whole but without its line end, with more of the same result
/// seconds later, cannot be told from a finished result by anything in the file; nor can a line cut after its outcome
/// digit, or within its reason, from a refusal for another reason than the offline limit. It is `settling_time` and
/// the offline wait, so that the hold adds nothing to the automatic retry, while more of the same result within those
/// six seconds is still waited for, also where no offline wait comes between, as after a take-back. A longer pause
/// cannot be told from the end, as it cannot after a line with its line end either.
constexpr std::chrono::seconds refusal_settling = settling_time + offline_wait;

/// What the batch is about to do with a refusal in text whose last line lacks its line end, which decides how long
/// it must have stood.
enum class RefusalHold {
    /// It is judged now. One of the offline limit counts after `settling_time`, since the offline wait that follows
    /// covers the rest of `refusal_settling` before the request goes out again; any other would end the run, and must
    /// have stood `refusal_settling`.
    judging,
    /// The request would be handed over again at once: every refusal must have stood `refusal_settling`.
    handing_over,
};

/// How long a reading of text whose last line lacks its line end must have stood before it counts. A line that says
/// issued is acted on at once, since nothing after it can undo it: a success line wins over every other, and the
/// batch shows none of its text. Issued by the already-issued phrase of the deciding line, which a later line could
/// still undo, it stands `settling_time`; and so does a line cut before its outcome digit, which makes no sense until
/// its rest has come.
std::chrono::seconds stand_needed(const ResultReading& reading, RefusalHold hold)
{
    using State = ResultReading::State;
    if (reading.success_line)
        return std::chrono::seconds(0);
    if (reading.state != State::read || reading.kp_res.issued())
        return settling_time;
    if (hold == RefusalHold::judging && offline_limit(reading.kp_res.text))
        return settling_time;
    return refusal_settling;
}

/// What the result files of a request say.
struct Answer {
    /// In the order in which they outweigh each other when the two forms disagree.
    enum class Kind {
        none,          ///< no result file counts
        read,          ///< the verdict
        meaningless,   ///< one counts, but makes no sense, as an empty file: the software may yet write it anew
        being_written, ///< one is not whole yet
    };

    Kind kind = Kind::none;
    /// The verdict; or, without one, what a reader of the result says.
    KpRes kp_res{0, no_result_text};
    /// Not whole only because it is text whose last line lacks its line end, which has not stood long enough yet.
    bool settling = false;
    /// The result file that is not whole or makes no sense, as the user knows its path.
    QString path;

    bool read() const { return kind == Kind::read; }
    bool issued() const { return read() && kp_res.issued(); }
    /// Whether there is yet nothing to judge by, though a result file counts.
    bool pending() const { return kind == Kind::meaningless || kind == Kind::being_written; }
};

/// The verdict of the parts of the result files of the request that answer, in either form. One that says issued
/// wins over one that does not, so that an old result in one form never hides a new one in the other; and while one
/// is not whole yet, or makes no sense, there is no verdict: it may yet say issued. Text whose last line lacks its
/// line end counts once it has stood as long as `stand_needed` says for `hold`.
Answer read_results(const ProgramFolder& folder, const QString& name, const AnswerPart& part, Settling& settling,
                    RefusalHold hold)
{
    using State = ResultReading::State;
    Answer answer;
    for (const ResultForm form : result_forms) {
        const QString path = result_path(folder, name, form);
        const std::optional<QByteArray> bytes = part(form);
        if (!bytes)
            continue;
        const ResultReading reading = read_result(*bytes);
        Answer found{Answer::Kind::read, reading.kp_res};
        const bool standing = reading.unended && reading.state != State::being_written &&
                              !settling.settled(path, stand_needed(reading, hold));
        if (reading.state == State::read && standing)
            found = {Answer::Kind::being_written, {}, true};
        else if (reading.state == State::being_written || (reading.state == State::meaningless && standing))
            found.kind = Answer::Kind::being_written;
        else if (reading.state == State::meaningless)
            found.kind = Answer::Kind::meaningless;
        if (found.issued())
            return found;
        if (!found.read()) {
            found.path = QDir::toNativeSeparators(path);
            found.kp_res = unreadable_kp_res(found.path);
        }
        if (found.kind > answer.kind)
            answer = found;
    }
    return answer;
}

/// The part of the result file of that form that answers the hand-off that the record keeps: all of it if it has
/// changed since, and what it has grown by if it has only grown, as when a software adds each attempt's result below
/// the earlier ones. But if what it held at the hand-over was not whole then, its growth is the rest of an earlier
/// answer. The batch hands a request over only once its results are whole, and text whose last line lacks its line
/// end has stood by then, so only XML can be told to have been cut short, by its tags.
std::optional<QByteArray> answer_part(const ProgramFolder& folder, const HandedOver& record, ResultForm form)
{
    const std::optional<ResultChange> change = record.change(folder, form);
    if (!change || change->kept == 0)
        return change ? std::optional(change->bytes) : std::nullopt;
    if (read_result(change->bytes.left(change->kept)).state == ResultReading::State::being_written)
        return std::nullopt;
    const QByteArray added = change->bytes.mid(change->kept);
    // A line end that finishes what was there, or blank lines, answer nothing.
    if (added.trimmed().isEmpty())
        return std::nullopt;
    return byte_order_mark(change->bytes) + added;
}

/// The answer of the invoicing software to the hand-off that the record keeps.
Answer answer_to(const ProgramFolder& folder, const HandedOver& record, Settling& settling, RefusalHold hold)
{
    return read_results(
        folder, record.name, [&](ResultForm form) { return answer_part(folder, record, form); }, settling, hold);
}

/// What the result files of the request say, whichever hand-offs they answered.
Answer any_result(const ProgramFolder& folder, const QString& name, Settling& settling, RefusalHold hold)
{
    const auto whole_file = [&](ResultForm form) -> std::optional<QByteArray> {
        const QString path = result_path(folder, name, form);
        return QFileInfo(path).isFile() ? std::optional(read_bytes(path)) : std::nullopt;
    };
    return read_results(folder, name, whole_file, settling, hold);
}

/// What became of a request that was handed over, and whether that is its judgement. A request taken back before any
/// answer said issued is not judged: the invoicing software may answer it seconds later, so the record keeps it in
/// hand until an answer has come, or the next run has waited long enough for one.
struct Judged {
    HandOff hand_off;
    bool judged = true;
};

/// What a hand-off works with.
struct Context {
    const ProgramFolder& folder;
    Settling& settling;
    const Clock& clock;
    MessageSink& sink;

    Answer answer_to(const HandedOver& record, RefusalHold hold) const
    {
        return teskar::answer_to(folder, record, settling, hold);
    }
};

void say_what_is_kept(const QString& name, MessageSink& sink)
{
    sink.notice(
        fill("{}交给开票软件后尚无开票结果，开票软件可能正在开具它：下次点击“开始”时，先等待它的开票结果。", name));
}

/// The software took the request, or began to answer it, and has written no answer that can be read within the
/// longest wait `since` the take or the take-back: it may have issued the request, and only the user can find out.
HandOff unanswered(const ProgramFolder& folder, const QString& name, const QString& since)
{
    return {Outcome::unanswered,
            fill("{0}已由开票软件接收，但{3}{1}秒内开票软件没有写出可读的开票结果，{0}可能已经开具，因此不再自动"
                 "交给开票软件。请先在开票软件中查看{0}是否已经开具：已开具的，请把“单张发票导入”中的{0}移到“备份文件”"
                 "（{2}）；未开具的，请再点击“开始”，它将重新交给开票软件。",
                 name, longest_wait.count(), QDir::toNativeSeparators(folder.backup_dir()), since)};
}

/// What the log says while the batch waits for a result that is not whole, or makes no sense; nothing for text that
/// only has to stand a moment.
QString waiting_line(const QString& name, const Answer& answer)
{
    if (answer.settling)
        return {};
    return fill(answer.kind == Answer::Kind::meaningless
                    ? "{}的开票结果文件无法识别（{}），等待开票软件写出可读的开票结果。"
                    : "{}的开票结果文件还没有写完整（{}），等待开票软件写完。",
                name, answer.path);
}

/// The request has left the import folder: the invoicing software has taken it. Issued, it stays in the backup
/// folder; refused, it goes back to the queue. An answer that is not whole yet, or makes no sense yet, is waited for
/// where the request lies, for `longest_wait` at most; on a stop, or once that has passed, it goes back to the queue
/// but stays in hand, with the time of the take-back, since the software may have issued it. So does a request without
/// any answer: the software may write it a few seconds later.
Judged judge_in_backup(const Context& context, const RequestPaths& request, HandedOver& record)
{
    Answer answer = context.answer_to(record, RefusalHold::judging);
    std::optional<HandOff> given_up;
    if (answer.pending()) {
        const auto whole = [&] {
            answer = context.answer_to(record, RefusalHold::judging);
            return !answer.pending();
        };
        switch (wait_until(whole, longest_wait, waiting_line(request.name, answer), context.clock, context.sink)) {
        case Waited::done:
            break;
        case Waited::stopped:
            given_up = HandOff{Outcome::stopped, stopped_text};
            break;
        case Waited::out:
            given_up = unanswered(context.folder, request.name, "接收后");
            break;
        }
    }
    if (!given_up && answer.issued())
        return {{Outcome::issued, answer.kp_res.text}};
    if (!given_up && answer.read()) {
        move_new_file(request.taken, request.queued);
        return {{Outcome::not_issued, answer.kp_res.text}};
    }
    // Before the move, so that a kill in between leaves a record that knows when the wait for an answer began.
    InFlight(context.folder).take_back(record, context.clock.now(), true);
    move_new_file(request.taken, request.queued);
    if (given_up && given_up->outcome == Outcome::unanswered)
        return {*given_up, false};
    say_what_is_kept(request.name, context.sink);
    return {given_up.value_or(HandOff{Outcome::not_issued, answer.kp_res.text}), false};
}

/// Files a request of the queue where the invoicing software would have put it, since a result says it is issued.
HandOff file_from_queue(const RequestPaths& request, const KpRes& kp_res, const QString& why, MessageSink& sink)
{
    move_new_file(request.queued, request.taken);
    sink.notice(fill("{}{}，已移至“备份文件”，不再导入。", request.name, why));
    return {Outcome::issued, kp_res.text};
}

/// The request is back in the queue, but was taken back while the invoicing software may have been issuing it. An
/// answer that says issued counts: the request is filed where the software would have put it.
std::optional<HandOff> judge_in_queue(const Context& context, const RequestPaths& request, const HandedOver& record)
{
    if (const Answer answer = context.answer_to(record, RefusalHold::judging); answer.issued())
        return file_from_queue(request, answer.kp_res, "取回后已由开票软件开具", context.sink);
    return std::nullopt;
}

/// An answer that says issued, if the invoicing software has written one for the request that waits in the import
/// folder. The software writes the result before it removes the request, so the request is then filed where the
/// software files what it has taken, unless the software has just done so itself.
std::optional<HandOff> file_waiting_if_issued(const Context& context, const RequestPaths& request,
                                              const HandedOver& record)
{
    const Answer answer = context.answer_to(record, RefusalHold::judging);
    if (!answer.issued())
        return std::nullopt;
    move_unless_taken(request.waiting, request.taken);
    return HandOff{Outcome::issued, answer.kp_res.text};
}

/// The request still waits in the import folder, and the batch gives up waiting. The invoicing software writes the
/// result before it removes the request, so a result that says issued may be there already, or come while the request
/// is taken back: the request is then filed where the software files what it has taken, and is never queued again.
/// Unjudged if it is back in the queue, where it stays in hand, with the time of the take-back: the software may have
/// read it and still be issuing it.
Judged withdraw(const Context& context, const RequestPaths& request, HandedOver& record, const HandOff& given_up)
{
    if (auto issued = file_waiting_if_issued(context, request, record))
        return {*issued};
    if (given_up.outcome == Outcome::stopped)
        context.sink.notice(taking_back_text);
    // Before the move, so that a kill in between leaves a record that knows when the wait for an answer began.
    InFlight(context.folder).take_back(record, context.clock.now());
    if (!move_unless_taken(request.waiting, request.queued))
        return judge_in_backup(context, request, record);
    if (auto issued = judge_in_queue(context, request, record))
        return {*issued};
    say_what_is_kept(request.name, context.sink);
    return {given_up, false};
}

/// The invoicing software files what it has taken in the backup folder, so a request of the same name there is one
/// that it took before, and a move would replace one copy with the other. The result, if there is one, says which to
/// keep.
void refuse_namesake_in_backup(const Context& context, const QString& name, const QString& from, const QString& to)
{
    try {
        refuse_to_replace(from, to);
    } catch (const Error& error) {
        const Answer result = any_result(context.folder, name, context.settling, RefusalHold::judging);
        QString advice;
        if (result.issued())
            advice = fill("{0}的开票结果为开具成功：请保留“备份文件”中的{0}，删除“单张发票导入”中的{0}，"
                          "再点击“开始”。",
                          name);
        else if (result.read())
            advice = fill("{0}的开票结果为未开具（{1}）：请把“备份文件”中的{0}移到别处，保留“单张发票导入”中的{0}，"
                          "再点击“开始”。",
                          name, result.kp_res.text);
        else
            advice = fill("{0}没有可读的开票结果：请在开票软件中查看{0}是否已经开具：已开具的，请保留“备份文件”中的"
                          "{0}，删除“单张发票导入”中的{0}；未开具的，请把“备份文件”中的{0}移到别处，保留“单张发票导入”"
                          "中的{0}。然后再点击“开始”。",
                          name);
        throw Error(fill("{}。{}", error.text(), advice));
    }
}

/// With two files of the name, nobody can tell which one was handed over, and a move would replace the other.
void refuse_two_of_a_name(const Context& context, const RequestPaths& request)
{
    if (QFileInfo::exists(request.waiting)) {
        refuse_to_replace(request.waiting, request.queued);
        refuse_to_replace(request.waiting, request.taken);
    }
    if (QFileInfo::exists(request.taken))
        refuse_namesake_in_backup(context, request.name, request.taken, request.queued);
}

Judged await_result(const Context& context, const RequestPaths& request, HandedOver& record)
{
    const auto taken = [&] { return !QFileInfo::exists(request.waiting); };
    switch (wait_until(taken, longest_wait, {}, context.clock, context.sink)) {
    case Waited::done:
        return judge_in_backup(context, request, record);
    case Waited::stopped:
        return withdraw(context, request, record, {Outcome::stopped, stopped_text});
    case Waited::out:
        break;
    }
    return withdraw(context, request, record, {Outcome::not_issued, time_out_text});
}

/// The request was taken back, or may have been, and the invoicing software may have read it before and still be
/// issuing it: waits until the software answers, or until it has had `longest_wait` since the take-back, but never
/// for longer than that from now, whatever the clock has done since.
Waited wait_for_answer(const Context& context, const HandedOver& record)
{
    // The clock is read once: the seconds are then counted, so that a clock set back or forward meanwhile changes
    // nothing. A take-back that lies in the future gives the whole wait, as does a record that does not say when.
    const QDateTime now = context.clock.now();
    const auto since = std::chrono::seconds(std::max<qint64>(0, record.taken_back.value_or(now).secsTo(now)));
    const auto answered = [&] { return context.answer_to(record, RefusalHold::judging).read(); };
    return wait_until(answered, longest_wait - std::min(since, longest_wait),
                      fill("{}取回时开票软件可能正在开具它，等待它的开票结果。", record.name), context.clock,
                      context.sink);
}

/// A result of the request that is not whole lies in the result folder when it is to be handed over, and has stayed
/// so for the whole wait.
HandOff being_written(const ProgramFolder& folder, const QString& name, const QString& path)
{
    return {
        Outcome::being_written,
        fill("{0}的开票结果文件（{2}）在{3}秒内一直没有写完整，开票软件可能正在开具{0}，因此没有交给开票软件。请先在"
             "开票软件中查看{0}是否已经开具：已开具的，请把“单张发票导入”中的{0}移到“备份文件”（{1}）；未开具的，"
             "请删除这个开票结果文件，再点击“开始”。",
             name, QDir::toNativeSeparators(folder.backup_dir()), path, longest_wait.count())};
}

/// Whether the wait for the answer to a request that was taken back has shown that the software never had it: the
/// record says that it did not take the request, and it began to write no result. A record that does not say, as one
/// of an older form, counts as taken.
bool never_had_it(const Context& context, const HandedOver& record)
{
    return record.taken_by_software == false &&
           context.answer_to(record, RefusalHold::judging).kind == Answer::Kind::none;
}

/// What became of the request that an earlier run left in hand; nothing if it is to be handed over as any other, or
/// has gone.
std::optional<Judged> account_for(const Context& context, const RequestPaths& request, HandedOver& record)
{
    MessageSink& sink = context.sink;
    if (QFileInfo::exists(request.waiting)) {
        if (auto issued = file_waiting_if_issued(context, request, record))
            return Judged{*issued};
        // Handed over already: the invoicing software may be issuing it this very moment.
        sink.notice(fill("{}仍在“导入文件”中，继续等待开票软件处理。", request.name));
        return await_result(context, request, record);
    }
    if (QFileInfo::exists(request.taken))
        return judge_in_backup(context, request, record);
    if (!QFileInfo::exists(request.queued)) {
        sink.notice(request.name + "已不在“单张发票导入”、“导入文件”和“备份文件”中。");
        return std::nullopt;
    }
    // A record that keeps what the results held, but no take-back, was written just before a hand-over that never
    // came: the request never left the queue. One that keeps only the name, as earlier versions wrote it, does not
    // say, so the software may have had the request.
    if (record.taken_back || !record.results) {
        switch (wait_for_answer(context, record)) {
        case Waited::stopped:
            say_what_is_kept(request.name, sink);
            return Judged{{Outcome::stopped, stopped_text}, false};
        case Waited::out:
            // Kept until the user has been asked, so that a kill before that asks again.
            if (!never_had_it(context, record))
                return Judged{unanswered(context.folder, request.name, record.taken_back ? "取回后" : "等待"), false};
            sink.notice(fill("{}取回后{}秒内开票软件没有写出开票结果，视为开票软件未接收它。", request.name,
                             longest_wait.count()));
            break;
        case Waited::done:
            break;
        }
    }
    if (auto issued = judge_in_queue(context, request, record))
        return Judged{*issued};
    if (const Answer answer = context.answer_to(record, RefusalHold::judging); answer.read())
        sink.notice(fill("{}取回后开票软件写出的开票结果为未开具：{}", request.name, answer.kp_res.text));
    return std::nullopt;
}

/// Waits in the queue while a result of the request is not whole: the software may be writing the answer to an
/// earlier hand-off this very moment, and it may say issued. Nothing if the request may be handed over.
std::optional<HandOff> wait_for_whole_results(const Context& context, const RequestPaths& request)
{
    Answer result = any_result(context.folder, request.name, context.settling, RefusalHold::handing_over);
    if (result.kind != Answer::Kind::being_written)
        return std::nullopt;
    const auto whole = [&] {
        result = any_result(context.folder, request.name, context.settling, RefusalHold::handing_over);
        return result.kind != Answer::Kind::being_written;
    };
    switch (wait_until(whole, longest_wait, waiting_line(request.name, result), context.clock, context.sink)) {
    case Waited::done:
        return std::nullopt;
    case Waited::stopped:
        return HandOff{Outcome::stopped, stopped_text};
    case Waited::out:
        break;
    }
    return being_written(context.folder, request.name, result.path);
}

} // namespace

bool Settling::settled(const QString& path, std::chrono::seconds duration)
{
    const std::chrono::milliseconds now = clock_.steady();
    // The file's own time only tells whether it has been written again; the time that passes is the batch's.
    const FileState state = FileState::of(path);
    Seen& seen = seen_[path];
    if (seen.state != state || !seen.since)
        seen = {state, now};
    return now - *seen.since >= duration;
}

HandOff import_single_file(const QString& xml_file_path, const ProgramFolder& folder, Settling& settling,
                           const Clock& clock, MessageSink& sink)
{
    // After a stop, the invoicing software must not get even a glimpse of another request.
    if (sink.stop_requested())
        return announce_stop(sink);

    const Context context{folder, settling, clock, sink};
    const RequestPaths request(folder, xml_file_path);
    // Checked before the record is written, so that a refusal leaves nothing in hand. In the backup folder, the
    // invoicing software would file the request over the one of that name, which must then not count as its own.
    refuse_to_replace(request.queued, request.waiting);
    refuse_namesake_in_backup(context, request.name, request.queued, request.taken);
    InFlight in_flight(folder);
    for (;;) {
        if (auto waited = wait_for_whole_results(context, request))
            return *waited;
        HandedOver record = in_flight.hand_over(request.name);
        // As late as can be, so that an answer to an earlier hand-off that comes only now is not missed.
        const Answer result = any_result(folder, request.name, settling, RefusalHold::handing_over);
        if (result.issued()) {
            // Nothing has been handed over. The record goes first, so that a kill before the move leaves the request
            // in the queue for this guard again, and none after it leaves a record that the recovery would judge.
            in_flight.settle();
            return file_from_queue(request, result.kp_res, "的开票结果已是开具成功", sink);
        }
        // The record must keep results that were whole: if they have changed since it was written, they are judged
        // again.
        if (result.kind == Answer::Kind::being_written || ResultStates::of(folder, request.name) != record.results) {
            in_flight.settle();
            continue;
        }
        move_new_file(request.queued, request.waiting);
        const auto [outcome, judged] = await_result(context, request, record);
        if (judged)
            in_flight.settle();
        return outcome;
    }
}

std::optional<HandOff> recover_in_flight(const ProgramFolder& folder, Settling& settling, const Clock& clock,
                                         MessageSink& sink)
{
    InFlight in_flight(folder);
    auto record = in_flight.read();
    if (!record)
        return std::nullopt;

    sink.notice("检查上次未完成的xml：" + record->name);
    if (record->user_asked) {
        // This start is the user's word that it goes out again.
        in_flight.settle();
        return std::nullopt;
    }
    const Context context{folder, settling, clock, sink};
    const RequestPaths request(folder, file_pool(folder) + '/' + record->name);
    refuse_two_of_a_name(context, request);
    const std::optional<Judged> judged = account_for(context, request, *record);
    if (!judged || judged->judged)
        in_flight.settle();
    return judged ? std::optional(judged->hand_off) : std::nullopt;
}

} // namespace teskar
