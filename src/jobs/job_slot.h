#pragma once

#include "jobs/runthread.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>

namespace teskar {

enum class WorkerJob {
    simple_template,
    full_template,
    organize,
    auto_invoice,
    send_invoice_email,
    auto_send_invoice_email,
    custom_template,
    test_email
};

inline constexpr auto busy_text = "正在执行后台操作，请稍后再试。";

/// A place where jobs of the main window run, one at a time. It lives in the interface thread.
class JobSlot final : public QObject {
    Q_OBJECT

public:
    using Receiver = std::function<void(const WorkerMessage&)>;

    /// From `start` until the job's final message is handed to its receiver.
    bool busy() const { return busy_; }
    /// Whether the running job is one that rewrites the working lines.
    bool list_job_running() const;
    /// Throws a Refusal with `busy_text` while a job runs.
    void require_idle() const;

    /// Starts the job, or refuses as `require_idle` does. `receiver` gets its messages in the interface thread, for as
    /// long as `context` lives, and must not throw. It gets them one by one: while it shows a box, the next ones wait.
    void start(WorkerJob kind, Job job, QObject* context, Receiver receiver);

    /// Asks a running job to stop, waits until it has, and drops the messages not yet delivered.
    void stop();

private:
    struct Delivery {
        WorkerMessage message;
        QPointer<QObject> context;
        Receiver receiver;
    };

    void deliver();

    std::unique_ptr<Runthread> worker_;
    WorkerJob kind_ = WorkerJob::organize;
    std::deque<Delivery> waiting_;
    bool busy_ = false;
    bool delivering_ = false;
};

} // namespace teskar
