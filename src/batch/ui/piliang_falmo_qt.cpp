#include "batch/ui/piliang_falmo_qt.h"

#include "base/in_flight.h"
#include "base/job_lock.h"
#include "base/text.h"
#include "batch/piliang_runthread.h"
#include "batch/queue.h"
#include "batch/run_batch.h"
#include "jobs/job_slot.h"
#include "widgets/message_box.h"

#include <QCloseEvent>

namespace teskar {
PiliangFalmoQt::PiliangFalmoQt(ProgramFolder folder, const Clock& clock, std::function<bool()> any_at_work)
    : folder_(std::move(folder)), clock_(clock), any_at_work_(std::move(any_at_work))
{
    ui_.setupUi(this);
    setWindowIcon(QIcon(folder_.ico_file()));
    connect(ui_.pushButton2, &QPushButton::clicked, this, &PiliangFalmoQt::move_file);
    connect(ui_.pushButton, &QPushButton::clicked, this, &PiliangFalmoQt::begin_import);
    connect(ui_.pushButton1, &QPushButton::clicked, this, &PiliangFalmoQt::end_import);
    // The instructions tell the user to point the invoicing software at them before the first 开始.
    guarded(
        "{}", [this] { make_batch_folders(folder_); },
        [this](const QString& error) { logBrowser_insert(error + '\n'); });
}

PiliangFalmoQt::~PiliangFalmoQt() = default;

bool PiliangFalmoQt::at_work() const
{
    return worker_ && worker_->at_work();
}

bool PiliangFalmoQt::batch_runs() const
{
    return worker_ && !worker_->end();
}

void PiliangFalmoQt::move_file()
{
    std::optional<QString> kept;
    const auto queue_up = [&] {
        // Until the queue is full, so that no batch of another copy starts on it in between.
        const auto lock = take_batch_lock();
        kept = fill_queue(folder_);
    };
    if (!guarded("{}", queue_up, [this](const QString& error) { msgbox(error); }))
        return;
    logBrowser_insert("已将xml从“导入文件”移至“单张发票导入”。\n");
    if (kept) {
        const QFileInfo request(*kept);
        logBrowser_insert(fill("“{}”中的{}\n", request.dir().dirName(), kept_request_text(request.fileName())));
    }
}

void PiliangFalmoQt::begin_import()
{
    if (batch_runs())
        return msgbox(busy_text);
    // A batch of this window that was told to stop is waited for; that of another window is not.
    worker_.reset();
    guarded(
        failure_line("{}"), [this] { start_worker(); }, [this](const QString& line) { update2(line); });
}

void PiliangFalmoQt::start_worker()
{
    std::unique_ptr<JobLock> lock;
    // Refused with a box alone, as 移动文件 is: nothing has been handed over.
    if (!guarded(
            "{}", [&] { lock = take_batch_lock(); }, [this](const QString& error) { msgbox(error); }))
        return;
    worker_ = std::make_unique<PiliangRunthread>(folder_, clock_, std::move(lock));
    connect(worker_.get(), &PiliangRunthread::_signal, this, &PiliangFalmoQt::update2);
    connect(worker_.get(), &PiliangRunthread::asks, this, &PiliangFalmoQt::ask);
    worker_->start();
}

std::unique_ptr<JobLock> PiliangFalmoQt::take_batch_lock() const
{
    auto lock = any_at_work_() ? nullptr : JobLock::take(folder_, JobLock::Work::batch);
    if (!lock)
        throw Refusal(busy_text);
    return lock;
}

void PiliangFalmoQt::end_import()
{
    if (!batch_runs())
        return;
    update2("主动结束。");
    worker_->request_stop();
    msgbox("结束运行。");
}

void PiliangFalmoQt::closeEvent(QCloseEvent* event)
{
    if (!batch_runs())
        return emit closed();
    msgbox("正在批量导入，请先点击结束。");
    event->ignore();
}

void PiliangFalmoQt::update2(const QString& msg)
{
    const QString line = msg + '\n';
    logBrowser_insert(line);
    if (line.startsWith(failure_marker))
        msgbox(line);
}

void PiliangFalmoQt::ask(const QString& line, const HandedOver& request)
{
    // The box is modal: once it returns, the user has seen the question, and the next start is the answer. A kill
    // before then leaves the record unmarked, and the next start asks again. Under the lock, so that no batch judges
    // the request in the meantime; while one does, it asks for itself.
    update2(line);
    guarded(
        "{}",
        [&] {
            const auto lock = take_batch_lock();
            InFlight(folder_).ask_user(request);
        },
        [this](const QString& error) { logBrowser_insert(error + '\n'); });
}

void PiliangFalmoQt::logBrowser_insert(const QString& text)
{
    ui_.logBrowser->moveCursor(QTextCursor::End);
    ui_.logBrowser->insertPlainText(text);
    ui_.logBrowser->ensureCursorVisible();
}

void PiliangFalmoQt::msgbox(const QString& info)
{
    show_notice(this, info);
}

} // namespace teskar
