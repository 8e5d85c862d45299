#pragma once

#include "jobs/worker_message.h"

#include <QThread>

namespace teskar {

/// Runs one job, once, in a thread of its own. Destroying it asks the job to stop and waits until it has.
class Runthread final : public QThread, private MessageSink {
    Q_OBJECT

public:
    explicit Runthread(Job job);
    ~Runthread() override;

signals:
    /// Emitted in the job's thread for each message, the final one last.
    void _signal(const teskar::WorkerMessage& message);

private:
    void run() override;
    void send(const WorkerMessage& message) override;
    bool stop_requested() const override;

    Job job_;
};

} // namespace teskar
