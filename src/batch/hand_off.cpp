#include "batch/hand_off.h"

#include "base/files.h"
#include "base/text.h"
#include "batch/in_flight.h"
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

HandOff announce_stop(MessageSink& sink)
{
    sink.notice("恢复xml到导入文件夹。");
    return {Outcome::stopped, "主动结束。"};
}

/// Nothing once the request has been taken; otherwise why the wait was given up.
std::optional<HandOff> wait_until_taken(const QString& waiting_path, const Clock& clock, MessageSink& sink)
{
    for (int wait_time = 1; QFileInfo::exists(waiting_path); ++wait_time) {
        if (sink.stop_requested())
            return announce_stop(sink);
        clock.pause(1s);
        sink.notice(fill("等待时间：{}秒", wait_time));
        if (wait_time == longest_wait)
            return HandOff{Outcome::not_issued, time_out_text};
    }
    return std::nullopt;
}

/// False if the invoicing software has taken the request after all.
bool take_back(const QString& waiting_path, const QString& queue_path)
{
    try {
        move_file(waiting_path, queue_path);
        return true;
    } catch (const Error&) {
        if (QFileInfo::exists(waiting_path))
            throw;
        return false;
    }
}

/// The invoicing software writes the result before it removes the request, so one look is enough.
KpRes read_result(const ProgramFolder& folder, const QFileInfo& request)
{
    for (const char* form : {"xml", "txt"}) {
        const QString path = fill("{}/{}_开票结果.{}", folder.result_dir(), request.completeBaseName(), form);
        if (QFileInfo(path).isFile())
            return get_kp_res(QDir::toNativeSeparators(path));
    }
    return {0, "错误：未找到开票结果文件。"};
}

/// The request has left the import folder: it is issued, or it goes back to the queue with the reason.
HandOff judge_taken(const ProgramFolder& folder, const QFileInfo& request, const QString& queue_path)
{
    const KpRes kp_res = read_result(folder, request);
    if (kp_res.issued())
        return {Outcome::issued, kp_res.text};
    move_file(folder.backup_dir() + '/' + request.fileName(), queue_path);
    return {Outcome::not_issued, kp_res.text};
}

} // namespace

HandOff import_single_file(const QString& xml_file_path, const ProgramFolder& folder, const Clock& clock,
                           MessageSink& sink)
{
    // After a stop, the invoicing software must not get even a glimpse of another request.
    if (sink.stop_requested())
        return announce_stop(sink);

    const QFileInfo request(xml_file_path);
    const QString waiting_path = folder.import_dir() + '/' + request.fileName();
    InFlight in_flight(folder);
    in_flight.hand_over(request.fileName());
    move_file(xml_file_path, waiting_path);
    const auto given_up = wait_until_taken(waiting_path, clock, sink);
    const HandOff outcome =
        given_up && take_back(waiting_path, xml_file_path) ? *given_up : judge_taken(folder, request, xml_file_path);
    in_flight.settle();
    return outcome;
}

std::optional<HandOff> recover_in_flight(const ProgramFolder& folder, MessageSink& sink)
{
    InFlight in_flight(folder);
    const auto name = in_flight.name();
    if (!name)
        return std::nullopt;

    const QFileInfo request(file_pool(folder) + '/' + *name);
    const QString waiting_path = folder.import_dir() + '/' + *name;
    sink.notice("检查上次未完成的xml：" + *name);
    std::optional<HandOff> outcome;
    if (QFileInfo::exists(waiting_path) && take_back(waiting_path, request.filePath()))
        sink.notice("恢复xml到导入文件夹。");
    else if (QFileInfo::exists(folder.backup_dir() + '/' + *name))
        outcome = judge_taken(folder, request, request.filePath());
    else if (!request.exists())
        sink.notice(*name + "已不在“单张发票导入”、“导入文件”和“备份文件”中。");
    in_flight.settle();
    return outcome;
}

} // namespace teskar
