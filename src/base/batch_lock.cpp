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
    // Taken for a moment, and given back at once. A lock file that this copy cannot lock may still be locked by
    // another copy, so its failure tells nothing of a batch.
    try {
        return !BatchLock(folder).file_.try_lock();
    } catch (const Error&) {
        return true;
    }
}

} // namespace teskar
