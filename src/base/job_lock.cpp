/*
 * Gives each kind of work a lock file of its own and hands out the lock object only once that file
 * is locked.
 */
#include "base/job_lock.h"

namespace teskar {
namespace {

QString file_name(JobLock::Work work)
{
    return work == JobLock::Work::batch ? "batch_running.lock" : "invoice_jobs_running.lock";
}

} // namespace

JobLock::JobLock(const ProgramFolder& folder, Work work) : file_(folder.path(file_name(work))) {}

std::unique_ptr<JobLock> JobLock::take(const ProgramFolder& folder, Work work)
{
    auto lock = std::make_unique<JobLock>(folder, work);
    return lock->file_.try_lock() ? std::move(lock) : nullptr;
}

// The answer is inverted: a temporary that gets the lock proves that it was free, and its
// destructor unlocks it.
bool JobLock::held(const ProgramFolder& folder, Work work)
{
    // Taken for a moment, and given back at once.
    return !JobLock(folder, work).file_.try_lock();
}

} // namespace teskar
