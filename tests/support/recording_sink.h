#pragma once

#include "jobs/worker_message.h"

#include <QStringList>

#include <atomic>
#include <vector>

namespace teskar::test {

/// Keeps what a job sends, for a test that calls the job directly.
struct RecordingSink final : MessageSink {
    void send(const WorkerMessage& message) override { messages.push_back(message); }
    bool stop_requested() const override { return stop; }

    QStringList texts() const
    {
        QStringList all;
        for (const WorkerMessage& message : messages)
            all << message.text;
        return all;
    }

    std::vector<WorkerMessage> messages;
    /// May be set from another thread while the job runs.
    std::atomic<bool> stop = false;
};

} // namespace teskar::test
