#pragma once

#include "base/lock_file.h"
#include "base/program_folder.h"

#include <memory>

namespace teskar {

/// Held while one kind of work may run, so that no second one starts meanwhile in this copy of the program or in
/// another. Each kind has a lock of its own: a batch and the invoice jobs may run side by side. A copy that has ended
/// holds it no longer, however it ended.
class JobLock {
public:
    enum class Work {
        /// A batch, while it may touch the queue and the exchange folders, and the commands that empty and fill them,
        /// so that the other copies' commands can tell that a batch is at work.
        batch,
        /// The jobs that download and mail the PDFs of issued invoices, from their busy test until they have ended:
        /// two copies that mailed the same invoices at once would mail each twice.
        invoice_jobs,
    };

    /// Nothing if somebody holds it. Throws a Refusal that says why if the lock file cannot be made, opened or locked.
    static std::unique_ptr<JobLock> take(const ProgramFolder& folder, Work work);
    /// Whether somebody holds it, in this copy or another. Throws as `take` does: then nobody can tell whether the
    /// work is going on.
    static bool held(const ProgramFolder& folder, Work work);

    JobLock(const ProgramFolder& folder, Work work);

    /// Gives it back before this object ends.
    void release() { file_.unlock(); }

private:
    LockFile file_;
};

} // namespace teskar
