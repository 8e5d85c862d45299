#include "batch/hand_off.h"

#include "base/files.h"
#include "base/in_flight.h"
#include "base/text.h"
#include "batch/kp_res.h"
#include "batch/queue.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace teskar {
namespace {

using namespace std::chrono_literals;
using Outcome = HandOff::Outcome;

constexpr int longest_wait = 301;
constexpr auto time_out_text =
    "开具发票超时，请确认是否点击了批量开具，或网络连接是否正常。\n 您可等待发票上传完成后，再次执行。";
constexpr auto taking_back_text = "恢复xml到导入文件夹。";
constexpr auto stopped_text = "主动结束。";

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

/// One second of a wait, counted in the log. False, and no wait, if the user has asked the batch to stop.
bool wait_a_second(int wait_time, const Clock& clock, MessageSink& sink)
{
    if (sink.stop_requested())
        return false;
    clock.pause(1s);
    sink.notice(fill("等待时间：{}秒", wait_time));
    return true;
}

/// Nothing once the request has been taken; otherwise why the wait was given up.
std::optional<HandOff> wait_until_taken(const QString& waiting_path, const Clock& clock, MessageSink& sink)
{
    for (int wait_time = 1; QFileInfo::exists(waiting_path); ++wait_time) {
        if (!wait_a_second(wait_time, clock, sink))
            return HandOff{Outcome::stopped, stopped_text};
        if (wait_time == longest_wait)
            return HandOff{Outcome::not_issued, time_out_text};
    }
    return std::nullopt;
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

/// Whether a result file that makes no sense, as one that is still being written, counts as an answer yet.
enum class Unreadable { counts, waits };

/// The answer of the invoicing software to the hand-off that the record keeps: a result file, in either form, that
/// differs from what it held at the hand-over, or any result file if the record does not say. An answer that says
/// issued wins over one that does not, so that an old result in one form never hides a new one in the other.

std::optional<KpRes> answer_to(const ProgramFolder& folder, const HandedOver& request,
                               Unreadable unreadable = Unreadable::counts)
{
    const QStringList names = ProgramFolder::result_names(request.name);
    std::optional<KpRes> answer;
    for (int form = 0; form < names.size(); ++form) {
        const QString path = folder.result_dir() + '/' + names[form];
        if (!QFileInfo(path).isFile() || (request.results && FileState::of(path) == (*request.results)[form]))
            continue;
        const QString native = QDir::toNativeSeparators(path);
        const std::optional<KpRes> kp_res = unreadable == Unreadable::waits ? read_kp_res(native) : get_kp_res(native);
        if (kp_res && kp_res->issued())
            return kp_res;
        if (!answer)
            answer = kp_res;
    }
    return answer;
}

/// The answer to the hand-off, if it says the request is issued.
std::optional<KpRes> issued_answer(const ProgramFolder& folder, const HandedOver& request)
{
    auto kp_res = answer_to(folder, request);
    return kp_res && kp_res->issued() ? kp_res : std::nullopt;
}

/// A result, old or new, in either form, that says the request is issued.
std::optional<KpRes> issued_result(const ProgramFolder& folder, const QString& name)
{
    return issued_answer(folder, {name, std::nullopt, std::nullopt});
}

/// The request has left the import folder: it is issued, or it goes back to the queue with the reason.
/// The invoicing software writes its answer before it removes the request, so one look is enough.
HandOff judge_taken(const ProgramFolder& folder, const RequestPaths& request, const HandedOver& record)
{
    const KpRes kp_res = answer_to(folder, record).value_or(KpRes{0, "错误：未找到开票结果文件。"});
    if (kp_res.issued())
        return {Outcome::issued, kp_res.text};
    move_new_file(request.taken, request.queued);
    return {Outcome::not_issued, kp_res.text};
}

/// Files a request of the queue where the invoicing software would have put it, since a result says it is issued.
HandOff file_issued(const RequestPaths& request, const KpRes& kp_res, const QString& why, MessageSink& sink)
{
    move_new_file(request.queued, request.taken);
    sink.notice(fill("{}{}，已移至“备份文件”，不再导入。", request.name, why));
    return {Outcome::issued, kp_res.text};
}

/// The request is back in the queue, but was taken back while the invoicing software may have been issuing it. An
/// answer that says issued counts: the request is filed where the software would have put it.
std::optional<HandOff> judge_taken_back(const ProgramFolder& folder, const RequestPaths& request,
                                        const HandedOver& record, MessageSink& sink)
{
    if (const auto kp_res = issued_answer(folder, record))
        return file_issued(request, *kp_res, "取回后已由开票软件开具", sink);
    return std::nullopt;
}

/// An answer that says issued, if the invoicing software has written one for the request that waits in the import
/// folder. The software writes the result before it removes the request, so the request is then filed where the
/// software files what it has taken, unless the software has just done so itself.
std::optional<HandOff> file_if_issued(const ProgramFolder& folder, const RequestPaths& request,
                                      const HandedOver& record)
{
    const auto kp_res = issued_answer(folder, record);
    if (!kp_res)
        return std::nullopt;
    move_unless_taken(request.waiting, request.taken);
    return HandOff{Outcome::issued, kp_res->text};
}

void say_what_is_kept(const QString& name, MessageSink& sink)
{
    sink.notice(
        fill("{}交给开票软件后尚无开票结果，开票软件可能正在开具它：下次点击“开始”时，先等待它的开票结果。", name));
}

/// The request still waits in the import folder, and the batch gives up waiting. The invoicing software writes the
/// result before it removes the request, so a result that says issued may be there already, or come while the request
/// is taken back: the request is then filed where the software files what it has taken, and is never queued again.
/// Nothing if it is back in the queue, where it stays in hand, with the time of the take-back: the software may have
/// read it and still be issuing it.
std::optional<HandOff> withdraw(const ProgramFolder& folder, const RequestPaths& request, HandedOver& record,
                                bool announce, const Clock& clock, MessageSink& sink)
{
    if (auto issued = file_if_issued(folder, request, record))
        return issued;
    if (announce)
        sink.notice(taking_back_text);
    // Before the move, so that a kill in between leaves a record that knows when the wait for an answer began.
    InFlight(folder).take_back(record, clock.now());
    if (!move_unless_taken(request.waiting, request.queued))
        return judge_taken(folder, request, record);
    return judge_taken_back(folder, request, record, sink);
}

/// With two files of the name, nobody can tell which one was handed over, and a move would replace the other.
void refuse_two_of_a_name(const RequestPaths& request)
{
    for (const auto& [from, to] : {std::pair{request.waiting, request.queued},
                                   {request.taken, request.queued},
                                   {request.waiting, request.taken}})
        if (QFileInfo::exists(from))
            refuse_to_replace(from, to);
}

/// What became of a request that waits in the import folder, and whether that is its judgement. A request taken back
/// before any answer said issued is not judged: the invoicing software may answer it seconds later, so the record
/// keeps it in hand until an answer has come, or the next run has waited long enough for one.
struct Awaited {
    HandOff hand_off;
    bool judged = true;
};

Awaited await_result(const ProgramFolder& folder, const RequestPaths& request, HandedOver& record, const Clock& clock,
                     MessageSink& sink)
{
    const auto given_up = wait_until_taken(request.waiting, clock, sink);
    if (!given_up)
        return {judge_taken(folder, request, record)};
    if (auto judged = withdraw(folder, request, record, given_up->outcome == Outcome::stopped, clock, sink))
        return {*judged};
    say_what_is_kept(request.name, sink);
    return {*given_up, false};
}

/// The request was taken back, and the invoicing software may have read it before and still be issuing it: waits
/// until the software answers, or until it has had as long as a hand-off gives it, counted from the take-back but
/// never for longer than that from now, whatever the clock has done since. False if the user has asked the batch to
/// stop meanwhile.
bool wait_for_answer(const ProgramFolder& folder, const HandedOver& record, const Clock& clock, MessageSink& sink)
{
    // The clock is read once: the seconds are then counted, so that a clock set back or forward meanwhile changes
    // nothing. A take-back that lies in the future gives the whole wait.
    const qint64 since = std::max<qint64>(0, record.taken_back.value_or(clock.now()).secsTo(clock.now()));
    const qint64 seconds = longest_wait - std::min<qint64>(since, longest_wait);
    for (int wait_time = 1; !answer_to(folder, record, Unreadable::waits); ++wait_time) {
        if (wait_time > seconds) {
            sink.notice(
                fill("{}取回后{}秒内开票软件没有写出开票结果，视为开票软件未接收它。", record.name, longest_wait));
            return true;
        }
        if (wait_time == 1)
            sink.notice(fill("{}取回时开票软件可能正在开具它，等待它的开票结果。", record.name));
        if (!wait_a_second(wait_time, clock, sink))
            return false;
    }
    return true;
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
    refuse_to_replace(request.queued, request.taken);
    InFlight in_flight(folder);
    HandedOver record = in_flight.hand_over(request.name);
    // As late as can be, so that an answer to an earlier hand-off that comes only now is not missed.
    if (const auto issued = issued_result(folder, request.name)) {
        // Nothing has been handed over. The record goes first, so that a kill before the move leaves the request in
        // the queue for this guard again, and none after it leaves a record that the recovery would judge.
        in_flight.settle();
        return file_issued(request, *issued, "的开票结果已是开具成功", sink);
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

    const QString& name = record->name;
    sink.notice("检查上次未完成的xml：" + name);
    const RequestPaths request(folder, file_pool(folder) + '/' + name);
    refuse_two_of_a_name(request);
    std::optional<HandOff> outcome;
    if (QFileInfo::exists(request.waiting)) {
        outcome = file_if_issued(folder, request, *record);
        if (!outcome) {
            // Handed over already: the invoicing software may be issuing it this very moment.
            sink.notice(fill("{}仍在“导入文件”中，继续等待开票软件处理。", name));
            const auto awaited = await_result(folder, request, *record, clock, sink);
            if (!awaited.judged)
                return awaited.hand_off;
            outcome = awaited.hand_off;
        }
    } else if (QFileInfo::exists(request.taken)) {
        outcome = judge_taken(folder, request, *record);
    } else if (QFileInfo::exists(request.queued)) {
        // A record without the time of a take-back is older, or the request never left the queue.
        if (record->taken_back && !wait_for_answer(folder, *record, clock, sink)) {
            say_what_is_kept(name, sink);
            return HandOff{Outcome::stopped, stopped_text};
        }
        outcome = judge_taken_back(folder, request, *record, sink);
    } else {
        sink.notice(name + "已不在“单张发票导入”、“导入文件”和“备份文件”中。");
    }
    in_flight.settle();
    return outcome;
}

} // namespace teskar
