#pragma once

#include <QString>

#include <utility>

namespace teskar {

/// An exclusive lock on a file, which the operating system keeps for the open file: until `unlock`, the destructor or
/// the end of the process, however the process ends. Meanwhile every other `LockFile` on the same path is refused it,
/// in this process as much as in another, wherever the file system keeps such locks, as local disks do. The file is
/// made if it is missing and is never removed; what it holds means nothing.
///
/// It binds only those who take it: any program may still read, write or delete the file.
class LockFile {
public:
    explicit LockFile(QString path) : path_(std::move(path)) {}
    ~LockFile() { unlock(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    /// True if this object now holds the lock, as it does until `unlock`; false if another holds it. Throws an Error
    /// that names the file if it cannot be opened, made or locked.
    bool try_lock();
    /// Gives the lock back, if this object holds it. The file stays.
    void unlock();

private:
    QString path_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int descriptor_ = -1;
#endif
};

} // namespace teskar
