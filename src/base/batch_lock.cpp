#include "base/batch_lock.h"

namespace teskar {

BatchLock::BatchLock(const ProgramFolder& folder) : file_(folder.path("batch_running.lock")) {}

std::unique_ptr<BatchLock> BatchLock::take(const ProgramFolder& folder)
{
    auto lock = std::make_unique<BatchLock>(folder);
    return lock->file_.try_lock() ? std::move(lock) : nullptr;
}

bool BatchLock::held(const ProgramFolder& folder)
{
    // Taken for a moment, and given back at once.
    return !BatchLock(folder).file_.try_lock();
}

} // namespace teskar
