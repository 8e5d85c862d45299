#pragma once

#include <QDateTime>

#include <chrono>

namespace teskar {

/// The time of day and the pauses of a job. Tests put their own in its place. Any thread may call it.
class Clock {
public:
    virtual ~Clock() = default;

    /// Local time.
    virtual QDateTime now() const = 0;
    /// Time since a moment of its own choosing, which a change of the time of day does not move: for how long
    /// something has lasted.
    virtual std::chrono::milliseconds steady() const = 0;
    virtual void pause(std::chrono::milliseconds duration) const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::milliseconds steady() const override;
    void pause(std::chrono::milliseconds duration) const override;
};

} // namespace teskar
