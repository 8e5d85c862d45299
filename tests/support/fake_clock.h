#pragma once

#include "base/clock.h"

#include <atomic>
#include <functional>

namespace teskar::test {

/// Stands at 2024-01-02 03:04:05 and moves only by the pauses, which take no time.
class FakeClock final : public Clock {
public:
    QDateTime now() const override { return start.addMSecs(paused_); }
    /// Moves by the pauses alone, wherever `start` is put.
    std::chrono::milliseconds steady() const override { return paused(); }
    void pause(std::chrono::milliseconds duration) const override
    {
        paused_ += duration.count();
        if (on_pause)
            on_pause(duration);
    }
    std::chrono::milliseconds paused() const { return std::chrono::milliseconds(paused_); }

    QDateTime start{QDate(2024, 1, 2), QTime(3, 4, 5)};
    /// What happens elsewhere while a job pauses. It runs in the job's thread.
    std::function<void(std::chrono::milliseconds)> on_pause;

private:
    mutable std::atomic<qint64> paused_ = 0;
};

} // namespace teskar::test
