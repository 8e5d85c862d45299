#include "base/clock.h"

#include <thread>

namespace teskar {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

std::chrono::milliseconds SystemClock::steady() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::pause(std::chrono::milliseconds duration) const
{
    std::this_thread::sleep_for(duration);
}

} // namespace teskar
