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
    virtual void pause(std::chrono::milliseconds duration) const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    void pause(std::chrono::milliseconds duration) const override;
};

} // namespace teskar
