#include "batch/batch_lock.h"

#include "base/error.h"
#include "base/lock_file.h"
#include "base/text.h"

namespace teskar {

BatchLock::BatchLock(const ProgramFolder& folder)
    : path_(folder.path("batch_running.lock")), file_(make_lock_file(path_))
{
}

std::unique_ptr<BatchLock> BatchLock::take(const ProgramFolder& folder)
{
    auto lock = std::make_unique<BatchLock>(folder);
    return lock->try_lock() ? std::move(lock) : nullptr;
}

bool BatchLock::held(const ProgramFolder& folder)
{
    // Taken for a moment, and given back at once. Where no lock can be made, no batch can have one.
    try {
        return !BatchLock(folder).try_lock();
    } catch (const Error&) {
        return false;
    }
}

bool BatchLock::try_lock()
{
    if (file_->tryLock(0))
        return true;
    if (file_->error() == QLockFile::LockFailedError)
        return false;
    throw Error(fill("无法创建文件“{}”。", QDir::toNativeSeparators(path_)));
}

} // namespace teskar
