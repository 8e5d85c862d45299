#pragma once

#include "base/clock.h"
#include "base/in_flight.h"
#include "base/job_lock.h"
#include "base/program_folder.h"
#include "jobs/runthread.h"

#include <atomic>
#include <memory>
#include <optional>

namespace teskar {

/// Runs one batch (批量) in a thread of its own. Destroying it stops the batch and waits until the request in hand is
/// either answered or back in the queue.
class PiliangRunthread final : public QObject {
    Q_OBJECT

public:
    /// `clock` must outlive the worker. The batch holds `lock` until it ends.
    PiliangRunthread(ProgramFolder folder, const Clock& clock, std::unique_ptr<JobLock> lock);

    /// Throws an Error if the system grants no thread.
    void start();
    /// Returns at once; the batch ends at its next look at the import folder.
    void request_stop() { thread_.requestInterruption(); }

    /// Whether the batch may still touch a file. False by the time its closing line is sent, and its lock is given
    /// back by then.
    bool at_work() const { return at_work_; }
    /// Whether the batch is over or has been asked to stop.
    bool end() const { return thread_.isInterruptionRequested() || !at_work_; }

signals:
    /// One line of the run log. Emitted in the batch's thread.
    void _signal(const QString& line);
    /// In place of `_signal`, the closing line that asks the user whether `request` is to go out again.
    void asks(const QString& line, const teskar::HandedOver& request);

private:
    std::optional<HandedOver> question_; ///< set before the closing line is sent
    std::atomic<bool> at_work_ = false;
    std::unique_ptr<JobLock> lock_;
    Runthread thread_;
};

} // namespace teskar
