#include "batch/hand_off.h"

#include "base/files.h"
#include "base/in_flight.h"
#include "base/text.h"
#include "batch/kp_res.h"
#include "batch/queue.h"

#include <QFileInfo>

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

/// Nothing once the request has been taken; otherwise why the wait was given up.
std::optional<HandOff> wait_until_taken(const QString& waiting_path, const Clock& clock, MessageSink& sink)
{
    for (int wait_time = 1; QFileInfo::exists(waiting_path); ++wait_time) {
        if (sink.stop_requested())
            return HandOff{Outcome::stopped, stopped_text};
        clock.pause(1s);
        sink.notice(fill("等待时间：{}秒", wait_time));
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

/// The result file of the request, if the invoicing software has written one.
std::optional<KpRes> look_up_result(const ProgramFolder& folder, const QString& name)
{
    for (const QString& result_name : ProgramFolder::result_names(name)) {
        const QString path = folder.result_dir() + '/' + result_name;
        if (QFileInfo(path).isFile())
            return get_kp_res(QDir::toNativeSeparators(path));
    }
    return std::nullopt;
}

/// The request has left the import folder: it is issued, or it goes back to the queue with the reason.
/// The invoicing software writes the result before it removes the request, so one look is enough.
HandOff judge_taken(const ProgramFolder& folder, const RequestPaths& request)
{
    const KpRes kp_res = look_up_result(folder, request.name).value_or(KpRes{0, "错误：未找到开票结果文件。"});
    if (kp_res.issued())
        return {Outcome::issued, kp_res.text};
    move_new_file(request.taken, request.queued);
    return {Outcome::not_issued, kp_res.text};
}

/// A result that says issued, if the invoicing software has written one.
std::optional<HandOff> issued_result(const ProgramFolder& folder, const RequestPaths& request)
{
    if (const auto kp_res = look_up_result(folder, request.name); kp_res && kp_res->issued())
        return HandOff{Outcome::issued, kp_res->text};
    return std::nullopt;
}

/// The request is back in the queue, but was taken back while the invoicing software may have been issuing it. A
/// result that says issued counts: the request is filed where the software would have put it.
std::optional<HandOff> judge_taken_back(const ProgramFolder& folder, const RequestPaths& request, MessageSink& sink)
{
    auto issued = issued_result(folder, request);
    if (issued) {
        move_new_file(request.queued, request.taken);
        sink.notice(fill("{}取回后已由开票软件开具，已移至“备份文件”，不再导入。", request.name));
    }
    return issued;
}

/// A result that says issued, if the invoicing software has written one for the request that waits in the import
/// folder. The software writes the result before it removes the request, so the request is then filed where the
/// software files what it has taken, unless the software has just done so itself.
std::optional<HandOff> file_if_issued(const ProgramFolder& folder, const RequestPaths& request)
{
    auto issued = issued_result(folder, request);
    if (issued)
        move_unless_taken(request.waiting, request.taken);
    return issued;
}

/// The request still waits in the import folder, and the batch gives up waiting. The invoicing software writes the
/// result before it removes the request, so a result that says issued may be there already, or come while the request
/// is taken back: the request is then filed where the software files what it has taken, and is never queued again.
/// Nothing if it is back in the queue, where it stays in hand: the software may have read it and still be issuing it.
std::optional<HandOff> withdraw(const ProgramFolder& folder, const RequestPaths& request, bool announce,
                                MessageSink& sink)
{
    if (auto issued = file_if_issued(folder, request))
        return issued;
    if (announce)
        sink.notice(taking_back_text);
    if (!move_unless_taken(request.waiting, request.queued))
        return judge_taken(folder, request);
    return judge_taken_back(folder, request, sink);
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
/// before any result said issued is not judged: the invoicing software may answer it seconds later, so the record
/// keeps it in hand until the next run has read its result.
struct Awaited {
    HandOff hand_off;
    bool judged = true;
};

Awaited await_result(const ProgramFolder& folder, const RequestPaths& request, const Clock& clock, MessageSink& sink)
{
    const auto given_up = wait_until_taken(request.waiting, clock, sink);
    if (!given_up)
        return {judge_taken(folder, request)};
    if (auto judged = withdraw(folder, request, given_up->outcome == Outcome::stopped, sink))
        return {*judged};
    return {*given_up, false};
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
    in_flight.hand_over(request.name);
    move_new_file(request.queued, request.waiting);
    const auto [outcome, judged] = await_result(folder, request, clock, sink);
    if (judged)
        in_flight.settle();
    return outcome;
}

std::optional<HandOff> recover_in_flight(const ProgramFolder& folder, const Clock& clock, MessageSink& sink)
{
    InFlight in_flight(folder);
    const auto name = in_flight.name();
    if (!name)
        return std::nullopt;

    sink.notice("检查上次未完成的xml：" + *name);
    const RequestPaths request(folder, file_pool(folder) + '/' + *name);
    refuse_two_of_a_name(request);
    std::optional<HandOff> outcome;
    if (QFileInfo::exists(request.waiting)) {
        outcome = file_if_issued(folder, request);
        if (!outcome) {
            // Handed over already: the invoicing software may be issuing it this very moment.
            sink.notice(fill("{}仍在“导入文件”中，继续等待开票软件处理。", *name));
            const auto awaited = await_result(folder, request, clock, sink);
            if (!awaited.judged)
                return awaited.hand_off;
            outcome = awaited.hand_off;
        }
    } else if (QFileInfo::exists(request.taken)) {
        outcome = judge_taken(folder, request);
    } else if (QFileInfo::exists(request.queued)) {
        outcome = judge_taken_back(folder, request, sink);
    } else {
        sink.notice(*name + "已不在“单张发票导入”、“导入文件”和“备份文件”中。");
    }
    in_flight.settle();
    return outcome;
}

} // namespace teskar
