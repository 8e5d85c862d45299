#include "batch/hand_off.h"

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

/// What the result files of a request say.
struct Answer {
    enum class Kind {
        none,       ///< no result file counts
        unreadable, ///< one makes no sense, as one that is still being written
        read
    };

    Kind kind = Kind::none;
    /// The verdict; or, without one, what a reader of the result says.
    KpRes kp_res{0, no_result_text};

    bool read() const { return kind == Kind::read; }
    bool issued() const { return read() && kp_res.issued(); }
};

/// The verdict of the result files of the request whose form `counts`, in either form. One that says issued wins over
/// one that does not, so that an old result in one form never hides a new one in the other; and while one makes no
/// sense, as one that is still being written, there is no verdict: it may yet say issued.
Answer read_results(const ProgramFolder& folder, const QString& name, const std::function<bool(ResultForm)>& counts)
{
    Answer answer;
    for (const ResultForm form : result_forms) {
        const QString path = result_path(folder, name, form);
        if (!QFileInfo(path).isFile() || !counts(form))
            continue;
        const QString native = QDir::toNativeSeparators(path);
        const std::optional<KpRes> kp_res = read_kp_res(native);
        if (!kp_res)
            answer = {Answer::Kind::unreadable, unreadable_kp_res(native)};
        else if (kp_res->issued())
            return {Answer::Kind::read, *kp_res};
        else if (answer.kind == Answer::Kind::none)
            answer = {Answer::Kind::read, *kp_res};
    }
    return answer;
}

/// The answer of the invoicing software to the hand-off that the record keeps: the result files that have changed
/// since, or all of them if the record does not say what they held.
Answer answer_to(const ProgramFolder& folder, const HandedOver& record)
{
    return read_results(folder, record.name, [&](ResultForm form) { return record.changed(folder, form); });
}

/// What the result files of the request say, whichever hand-off they answered.
Answer any_result(const ProgramFolder& folder, const QString& name)
{
    return read_results(folder, name, [](ResultForm) { return true; });
}

/// What became of a request that was handed over, and whether that is its judgement. A request taken back before any
/// answer said issued is not judged: the invoicing software may answer it seconds later, so the record keeps it in
/// hand until an answer has come, or the next run has waited long enough for one.
struct Judged {
    HandOff hand_off;
    bool judged = true;
};

void say_what_is_kept(const QString& name, MessageSink& sink)
{
    sink.notice(
        fill("{}交给开票软件后尚无开票结果，开票软件可能正在开具它：下次点击“开始”时，先等待它的开票结果。", name));
}

/// The request has left the import folder: the invoicing software has taken it. Issued, it stays in the backup
/// folder; refused, it goes back to the queue. Without an answer that can be read, it goes back to the queue as not
/// issued but stays in hand, with the time of the take-back: the software may write its answer, or the rest of it, a
/// few seconds later, and until then it may be issuing the request.
Judged judge_in_backup(const ProgramFolder& folder, const RequestPaths& request, HandedOver& record, const Clock& clock,
                       MessageSink& sink)
{
    const Answer answer = answer_to(folder, record);
    if (answer.issued())
        return {{Outcome::issued, answer.kp_res.text}};
    if (answer.read()) {
        move_new_file(request.taken, request.queued);
        return {{Outcome::not_issued, answer.kp_res.text}};
    }
    // Before the move, so that a kill in between leaves a record that knows when the wait for an answer began.
    InFlight(folder).take_back(record, clock.now(), true);
    move_new_file(request.taken, request.queued);
    say_what_is_kept(request.name, sink);
    return {{Outcome::not_issued, answer.kp_res.text}, false};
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
std::optional<HandOff> judge_in_queue(const ProgramFolder& folder, const RequestPaths& request,
                                      const HandedOver& record, MessageSink& sink)
{
    if (const Answer answer = answer_to(folder, record); answer.issued())
        return file_from_queue(request, answer.kp_res, "取回后已由开票软件开具", sink);
    return std::nullopt;
}

/// An answer that says issued, if the invoicing software has written one for the request that waits in the import
/// folder. The software writes the result before it removes the request, so the request is then filed where the
/// software files what it has taken, unless the software has just done so itself.
std::optional<HandOff> file_waiting_if_issued(const ProgramFolder& folder, const RequestPaths& request,
                                              const HandedOver& record)
{
    const Answer answer = answer_to(folder, record);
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
Judged withdraw(const ProgramFolder& folder, const RequestPaths& request, HandedOver& record, const HandOff& given_up,
                const Clock& clock, MessageSink& sink)
{
    if (auto issued = file_waiting_if_issued(folder, request, record))
        return {*issued};
    if (given_up.outcome == Outcome::stopped)
        sink.notice(taking_back_text);
    // Before the move, so that a kill in between leaves a record that knows when the wait for an answer began.
    InFlight(folder).take_back(record, clock.now());
    if (!move_unless_taken(request.waiting, request.queued))
        return judge_in_backup(folder, request, record, clock, sink);
    if (auto issued = judge_in_queue(folder, request, record, sink))
        return {*issued};
    say_what_is_kept(request.name, sink);
    return {given_up, false};
}

/// The invoicing software files what it has taken in the backup folder, so a request of the same name there is one
/// that it took before, and a move would replace one copy with the other. The result, if there is one, says which to
/// keep.
void refuse_namesake_in_backup(const ProgramFolder& folder, const QString& name, const QString& from, const QString& to)
{
    try {
        refuse_to_replace(from, to);
    } catch (const Error& error) {
        const Answer result = any_result(folder, name);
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
void refuse_two_of_a_name(const ProgramFolder& folder, const RequestPaths& request)
{
    if (QFileInfo::exists(request.waiting)) {
        refuse_to_replace(request.waiting, request.queued);
        refuse_to_replace(request.waiting, request.taken);
    }
    if (QFileInfo::exists(request.taken))
        refuse_namesake_in_backup(folder, request.name, request.taken, request.queued);
}

Judged await_result(const ProgramFolder& folder, const RequestPaths& request, HandedOver& record, const Clock& clock,
                    MessageSink& sink)
{
    const auto taken = [&] { return !QFileInfo::exists(request.waiting); };
    switch (wait_until(taken, longest_wait, {}, clock, sink)) {
    case Waited::done:
        return judge_in_backup(folder, request, record, clock, sink);
    case Waited::stopped:
        return withdraw(folder, request, record, {Outcome::stopped, stopped_text}, clock, sink);
    case Waited::out:
        break;
    }
    return withdraw(folder, request, record, {Outcome::not_issued, time_out_text}, clock, sink);
}

/// The request was taken back, and the invoicing software may have read it before and still be issuing it: waits
/// until the software answers, or until it has had `longest_wait` since the take-back, but never for longer than that
/// from now, whatever the clock has done since.
Waited wait_for_answer(const ProgramFolder& folder, const HandedOver& record, const Clock& clock, MessageSink& sink)
{
    // The clock is read once: the seconds are then counted, so that a clock set back or forward meanwhile changes
    // nothing. A take-back that lies in the future gives the whole wait.
    const auto since = std::chrono::seconds(std::max<qint64>(0, record.taken_back->secsTo(clock.now())));
    const auto answered = [&] { return answer_to(folder, record).read(); };
    return wait_until(answered, longest_wait - std::min(since, longest_wait),
                      fill("{}取回时开票软件可能正在开具它，等待它的开票结果。", record.name), clock, sink);
}

/// The software took the request, or began to answer it, and has written no answer that can be read: it may have
/// issued the request, and only the user can find out.
HandOff unanswered(const ProgramFolder& folder, const QString& name)
{
    return {Outcome::unanswered,
            fill("{0}已由开票软件接收，但取回后{1}秒内开票软件没有写出可读的开票结果，{0}可能已经开具，因此不再自动"
                 "交给开票软件。请先在开票软件中查看{0}是否已经开具：已开具的，请把“单张发票导入”中的{0}移到“备份文件”"
                 "（{2}）；未开具的，请再点击“开始”，它将重新交给开票软件。",
                 name, longest_wait.count(), QDir::toNativeSeparators(folder.backup_dir()))};
}

/// A result of the request that is not whole lies in the result folder when it is to be handed over.
HandOff being_written(const ProgramFolder& folder, const QString& name)
{
    return {
        Outcome::unanswered,
        fill("{0}的开票结果文件还没有写完整，开票软件可能正在开具{0}，因此没有交给开票软件。请等开票软件写完后再点击"
             "“开始”。如果它一直不完整，请先在开票软件中查看{0}是否已经开具：已开具的，请把“单张发票导入”中的{0}"
             "移到“备份文件”（{1}）；未开具的，请删除“回写文件”中{0}的开票结果文件，再点击“开始”。",
             name, QDir::toNativeSeparators(folder.backup_dir()))};
}

/// Whether the wait for the answer to a request that was taken back has shown that the software never had it: it
/// neither took the request nor began to write a result.
bool never_had_it(const ProgramFolder& folder, const HandedOver& record)
{
    return !record.taken_by_software && answer_to(folder, record).kind == Answer::Kind::none;
}

/// What became of the request that an earlier run left in hand; nothing if it is to be handed over as any other, or
/// has gone.
std::optional<Judged> account_for(const ProgramFolder& folder, const RequestPaths& request, HandedOver& record,
                                  const Clock& clock, MessageSink& sink)
{
    if (QFileInfo::exists(request.waiting)) {
        if (auto issued = file_waiting_if_issued(folder, request, record))
            return Judged{*issued};
        // Handed over already: the invoicing software may be issuing it this very moment.
        sink.notice(fill("{}仍在“导入文件”中，继续等待开票软件处理。", request.name));
        return await_result(folder, request, record, clock, sink);
    }
    if (QFileInfo::exists(request.taken))
        return judge_in_backup(folder, request, record, clock, sink);
    if (!QFileInfo::exists(request.queued)) {
        sink.notice(request.name + "已不在“单张发票导入”、“导入文件”和“备份文件”中。");
        return std::nullopt;
    }
    // A record without the time of a take-back is older, or the request never left the queue.
    if (record.taken_back) {
        switch (wait_for_answer(folder, record, clock, sink)) {
        case Waited::stopped:
            say_what_is_kept(request.name, sink);
            return Judged{{Outcome::stopped, stopped_text}, false};
        case Waited::out:
            // Kept until the user has been asked, so that a kill before that asks again.
            if (!never_had_it(folder, record))
                return Judged{unanswered(folder, request.name), false};
            sink.notice(fill("{}取回后{}秒内开票软件没有写出开票结果，视为开票软件未接收它。", request.name,
                             longest_wait.count()));
            break;
        case Waited::done:
            break;
        }
    }
    if (auto issued = judge_in_queue(folder, request, record, sink))
        return Judged{*issued};
    if (const Answer answer = answer_to(folder, record); answer.read())
        sink.notice(fill("{}取回后开票软件写出的开票结果为未开具：{}", request.name, answer.kp_res.text));
    return std::nullopt;
}

} // namespace

HandOff import_single_file(const QString& xml_file_path, const ProgramFolder& folder, const Clock& clock,
                           MessageSink& sink)
{
    // After a stop, the invoicing software must not get even a glimpse of another request.
    if (sink.stop_requested())
        return announce_stop(sink);

    const RequestPaths request(folder, xml_file_path);
    // Checked before the record is written, so that a refusal leaves nothing in hand. In the backup folder, the
    // invoicing software would file the request over the one of that name, which must then not count as its own.
    refuse_to_replace(request.queued, request.waiting);
    refuse_namesake_in_backup(folder, request.name, request.queued, request.taken);
    InFlight in_flight(folder);
    HandedOver record = in_flight.hand_over(request.name);
    // As late as can be, so that an answer to an earlier hand-off that comes only now is not missed.
    const Answer result = any_result(folder, request.name);
    if (result.issued()) {
        // Nothing has been handed over. The record goes first, so that a kill before the move leaves the request in
        // the queue for this guard again, and none after it leaves a record that the recovery would judge.
        in_flight.settle();
        return file_from_queue(request, result.kp_res, "的开票结果已是开具成功", sink);
    }
    if (result.kind == Answer::Kind::unreadable) {
        // The software may be writing the answer to an earlier hand-off this very moment, and it may say issued.
        in_flight.settle();
        return being_written(folder, request.name);
    }
    move_new_file(request.queued, request.waiting);
    const auto [outcome, judged] = await_result(folder, request, record, clock, sink);
    if (judged)
        in_flight.settle();
    return outcome;
}

std::optional<HandOff> recover_in_flight(const ProgramFolder& folder, const Clock& clock, MessageSink& sink)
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
    const RequestPaths request(folder, file_pool(folder) + '/' + record->name);
    refuse_two_of_a_name(folder, request);
    const std::optional<Judged> judged = account_for(folder, request, *record, clock, sink);
    if (!judged || judged->judged)
        in_flight.settle();
    return judged ? std::optional(judged->hand_off) : std::nullopt;
}

} // namespace teskar
