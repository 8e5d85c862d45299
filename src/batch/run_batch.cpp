#include "batch/run_batch.h"

#include "base/files.h"
#include "base/in_flight.h"
#include "base/text.h"
#include "batch/hand_off.h"
#include "batch/kp_res.h"
#include "batch/queue.h"

#include <QFileInfo>

namespace teskar {
namespace {

/// For the whole run, not for each request.
constexpr int most_offline_waits = 100;

/// Here and in all subfolders, which stay. Links to folders are not followed.
void delete_files(const QString& directory, MessageSink& sink)
{
    QStringList subfolders;
    for (const QString& name : entry_names(directory)) {
        const QFileInfo entry(directory + '/' + name);
        if (!entry.isDir()) {
            sink.notice("正在删除：" + name);
            remove_file(entry.filePath());
        } else if (!entry.isSymLink()) {
            subfolders << entry.filePath();
        }
    }
    sink.notice("删除完成。");
    for (const QString& subfolder : subfolders)
        delete_files(subfolder, sink);
}

void make_folders(const ProgramFolder& folder, MessageSink& sink)
{
    sink.notice("检测文件夹是否存在。");
    make_batch_folders(folder);
}

bool queue_is_empty(const ProgramFolder& folder)
{
    return entry_names(file_pool(folder)).isEmpty();
}

/// One batch. Its offline waits are counted over all its requests.
class Run {
public:
    Run(const ProgramFolder& folder, const Clock& clock, MessageSink& sink)
        : folder_(folder), clock_(clock), sink_(sink), settling_(clock)
    {
    }

    /// Returns the closing line.
    QString issue_queue()
    {
        sink_.notice("开始导入：");
        make_folders(folder_, sink_);
        // The request of a run that ended in the middle of a hand-off must not be taken for a leftover.
        if (const auto closing = recover())
            return *closing;
        sink_.notice("清空导入文件");
        delete_files(folder_.import_dir(), sink_);

        sink_.notice("xml文件库检查。");
        if (queue_is_empty(folder_))
            return "单张发票导入文件夹不存在xml文件。";

        sink_.notice("开始导入。");
        while (!queue_is_empty(folder_)) {
            if (wait_count_ == most_offline_waits)
                return "发票离线限额超限，第100次导入失败，请打开发票查询，点击“手动发票上传”。";
            const auto xml_file_path = get_next_file_path(folder_);
            const QString shown_path = QDir::toNativeSeparators(xml_file_path.value_or("None"));
            sink_.notice("判断文件是否存在:" + shown_path);
            if (!xml_file_path)
                return "获取xml文件失败，导入文件夹可能存在其他格式的文件。";

            sink_.notice("开始导入:" + shown_path);
            if (const auto closing = judge(import_single_file(*xml_file_path, folder_, settling_, clock_, sink_)))
                return *closing;
        }
        return "全部xml文件已经导入完成，请检查。";
    }

    /// The request that the closing line asks the user about, if it does.
    const std::optional<HandedOver>& question() const { return question_; }

private:
    /// The closing line, if the run is to end here.
    std::optional<QString> recover()
    {
        try {
            const auto recovered = recover_in_flight(folder_, settling_, clock_, sink_);
            return recovered ? judge(*recovered) : std::nullopt;
        } catch (const Refusal& refusal) {
            // It tells the user what to do, so it must open the notice box as any failure of a run does.
            return failure_line(refusal.text());
        }
    }

    /// The closing line, if the run is to end here.
    std::optional<QString> judge(const HandOff& hand_off)
    {
        const auto& [outcome, text] = hand_off;
        sink_.notice("开票结果判断");
        if (outcome == HandOff::Outcome::stopped)
            return "请检查实际开票情况，“单张发票导入”文件夹中，为剩余未开票的xml。";
        if (outcome == HandOff::Outcome::unanswered) {
            // The closing line asks the user in a box; the window keeps that the user has been asked only once the box
            // has been shown, so that a kill before then asks again.
            question_ = InFlight(folder_).read();
            return failure_line(text);
        }
        if (outcome == HandOff::Outcome::being_written)
            return failure_line(text);
        if (outcome == HandOff::Outcome::issued) {
            sink_.notice("开票成功，开始下一个。\n" + QString(100, '-'));
        } else if (const auto limit = offline_limit(text)) {
            ++wait_count_;
            sink_.notice(*limit + "，等待5秒。");
            clock_.pause(offline_wait);
        } else {
            return failure_line(text);
        }
        return std::nullopt;
    }

    const ProgramFolder& folder_;
    const Clock& clock_;
    MessageSink& sink_;
    /// For the whole run, so that a result that one hand-off has seen stand need not stand again for the next.
    Settling settling_;
    int wait_count_ = 0;
    std::optional<HandedOver> question_;
};

} // namespace

QString failure_line(const QString& reason)
{
    return fill("{}，{}", failure_marker, reason);
}

BatchEnd run_batch(const ProgramFolder& folder, const Clock& clock, MessageSink& sink)
{
    Run run(folder, clock, sink);
    BatchEnd end;
    end.closing = guarded_job(failure_line("{}"), [&] {
        return WorkerMessage{WorkerMessage::Code::ended, run.issue_queue()};
    });
    end.question = run.question();
    return end;
}

} // namespace teskar
