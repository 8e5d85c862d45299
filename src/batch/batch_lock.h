#pragma once

#include "base/program_folder.h"

#include <QLockFile>

#include <memory>

namespace teskar {

/// Held by a batch while it may touch the queue and the exchange folders, so that no batch of this copy of the program
/// or of another one starts meanwhile, and so that the other copies' commands can tell that a batch is at work. A copy
/// that has been killed holds it no longer.
class BatchLock {
public:
    /// Nothing if some batch holds it. Throws an Error if the lock file cannot be made.
    static std::unique_ptr<BatchLock> take(const ProgramFolder& folder);
    /// Whether some batch holds it, one of this copy included.
    static bool held(const ProgramFolder& folder);

    explicit BatchLock(const ProgramFolder& folder);

private:
    /// False if some batch holds it.
    bool try_lock();

    QString path_;
    std::unique_ptr<QLockFile> file_;
};

} // namespace teskar
