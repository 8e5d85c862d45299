#pragma once

#include <QString>

#include <utility>

namespace teskar {

/// An exclusive lock on a file, which the operating system keeps for the open file: until `unlock`, the destructor or
/// the end of the process, however the process ends. Windows frees the lock of a process that has ended only after a
/// short delay, so that a take right after it may still be refused. Meanwhile every other `LockFile` on the same path
/// is refused it, in this process as much as in another, wherever the file system keeps such locks, as local disks do.
/// A program that the holder starts shares none of it. The file is made if it is missing and is never removed; what it
/// holds means nothing, and the lock needs only read access to it.
///
/// It binds only those who take it: any program may still read or write the file. On Windows nobody can delete it
/// while it is held; elsewhere a file that is deleted takes its lock with it, and the next `LockFile` makes a new one.
class LockFile {
public:
    explicit LockFile(QString path) : path_(std::move(path)) {}
    ~LockFile() { unlock(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    /// True if this object now holds the lock, as it does until `unlock`; false if another holds it. Throws a Refusal
    /// that names the file and the system's reason if it cannot be made, opened or locked.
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
