#include "base/clock.h"

#include <thread>

namespace teskar {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

void SystemClock::pause(std::chrono::milliseconds duration) const
{
    std::this_thread::sleep_for(duration);
}

} // namespace teskar
