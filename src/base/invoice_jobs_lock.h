#pragma once

#include "base/lock_file.h"
#include "base/program_folder.h"

#include <memory>

namespace teskar {

/// Held by the jobs that download and mail the PDFs of issued invoices, from their busy test until they have ended, so
/// that no two of them run at once in this copy of the program or in another: two copies that mailed the same
/// invoices at once would mail each twice. Beside the batch's lock, not the same: a batch and these jobs may run side
/// by side. A copy that has ended holds it no longer, however it ended.
class InvoiceJobsLock {
public:
    /// Nothing if somebody holds it. Throws a Refusal that says why if the lock file cannot be made, opened or locked.
    static std::unique_ptr<InvoiceJobsLock> take(const ProgramFolder& folder);

    explicit InvoiceJobsLock(const ProgramFolder& folder);

    /// Gives it back before this object ends.
    void release() { file_.unlock(); }

private:
    LockFile file_;
};

} // namespace teskar
