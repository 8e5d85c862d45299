/*
 * Builds the lock object before trying the lock, so that a refused attempt destroys it and yields
 * null.
 */
#include "base/invoice_jobs_lock.h"

namespace teskar {

InvoiceJobsLock::InvoiceJobsLock(const ProgramFolder& folder) : file_(folder.path("invoice_jobs_running.lock")) {}

std::unique_ptr<InvoiceJobsLock> InvoiceJobsLock::take(const ProgramFolder& folder)
{
    auto lock = std::make_unique<InvoiceJobsLock>(folder);
    return lock->file_.try_lock() ? std::move(lock) : nullptr;
}

} // namespace teskar
