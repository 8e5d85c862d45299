#include "base/lock_file.h"

namespace teskar {

std::unique_ptr<QLockFile> make_lock_file(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // Every lock file older than a millisecond counts as stale. A live holder keeps its file open and locked, which
    // keeps anybody else from removing it; a holder that was killed, even while it was writing its name into the file,
    // keeps nothing. Judged by its age, an empty file left by such a kill would stand for a live holder.
    lock->setStaleLockTime(1);
    return lock;
}

} // namespace teskar
