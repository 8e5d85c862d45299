#pragma once

#include "base/lock_file.h"
#include "base/program_folder.h"

#include <memory>

namespace teskar {

/// Held by a batch while it may touch the queue and the exchange folders, and by the commands that empty and fill
/// them, so that no batch of this copy of the program or of another one starts meanwhile, and so that the other copies'
/// commands can tell that a batch is at work. A copy that has ended holds it no longer, however it ended.
class BatchLock {
public:
    /// Nothing if somebody holds it. Throws a Refusal that says why if the lock file cannot be made, opened or locked.
    static std::unique_ptr<BatchLock> take(const ProgramFolder& folder);
    /// Whether somebody holds it, in this copy or another. Throws as `take` does: then nobody can tell whether a batch
    /// is at work.
    static bool held(const ProgramFolder& folder);

    explicit BatchLock(const ProgramFolder& folder);

private:
    LockFile file_;
};

} // namespace teskar
