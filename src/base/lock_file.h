#pragma once

#include <QLockFile>

#include <memory>

namespace teskar {

/// A lock file that a live holder keeps, however long it holds it, and that a dead one, however it died, holds no
/// longer, so that the next `tryLock` takes it over.
std::unique_ptr<QLockFile> make_lock_file(const QString& path);

} // namespace teskar
