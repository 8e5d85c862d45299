#include "jobs/job_slot.h"

#include <QScopedValueRollback>

namespace teskar {

bool JobSlot::list_job_running() const
{
    return busy_ && (kind_ == WorkerJob::simple_template || kind_ == WorkerJob::full_template ||
                     kind_ == WorkerJob::organize || kind_ == WorkerJob::custom_template);
}

void JobSlot::require_idle() const
{
    if (busy_)
        throw Refusal(busy_text);
}

void JobSlot::start(WorkerJob kind, Job job, QObject* context, Receiver receiver)
{
    require_idle();
    worker_ = std::make_unique<Runthread>(std::move(job));
    kind_ = kind;
    busy_ = true;
    // Queued calls die with their receiver, which is how `stop` drops them; hence the worker, not this, as receiver.
    connect(
        worker_.get(), &Runthread::_signal, worker_.get(),
        [this, context = QPointer(context), receiver = std::move(receiver)](const WorkerMessage& message) {
            waiting_.push_back({message, context, receiver});
            // Delivered from a call of its own: a receiver may start the next job, which destroys this worker.
            if (waiting_.size() == 1)
                QMetaObject::invokeMethod(this, &JobSlot::deliver, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    worker_->start();
}

void JobSlot::stop()
{
    worker_.reset();
    waiting_.clear();
    busy_ = false;
}

void JobSlot::deliver()
{
    // A receiver's message box runs an event loop, which comes back here.
    if (delivering_)
        return;
    const QScopedValueRollback delivering(delivering_, true);
    while (!waiting_.empty()) {
        const Delivery next = std::move(waiting_.front());
        waiting_.pop_front();
        if (next.message.is_final())
            busy_ = false;
        if (next.context)
            next.receiver(next.message);
    }
}

} // namespace teskar
