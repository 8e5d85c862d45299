#include "base/batch_lock.h"

#include "base/error.h"

namespace teskar {

BatchLock::BatchLock(const ProgramFolder& folder) : file_(folder.path("batch_running.lock")) {}

std::unique_ptr<BatchLock> BatchLock::take(const ProgramFolder& folder)
{
    auto lock = std::make_unique<BatchLock>(folder);
    return lock->file_.try_lock() ? std::move(lock) : nullptr;
}

bool BatchLock::held(const ProgramFolder& folder)
{
    // Taken for a moment, and given back at once. Where no lock can be made, no batch can have one.
    try {
        return !BatchLock(folder).file_.try_lock();
    } catch (const Error&) {
        return false;
    }
}

} // namespace teskar
