#include "base/lock_file.h"

#include "base/error.h"
#include "base/text.h"

#include <QDir>
#include <QFile>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

// The lock belongs to the open file, never to the file's being there. A lock that is judged by its file has to remove
// the file of a holder that looks dead, and in the moment between a holder's creating its file and locking it, or
// between its unlocking and removing it, that lets a second holder in beside a live one.
namespace teskar {
namespace {

Error cannot_open(const QString& path)
{
    return Error(fill("无法创建文件“{}”。", QDir::toNativeSeparators(path)));
}

Error cannot_lock(const QString& path)
{
    return Error(fill("无法锁定文件“{}”。", QDir::toNativeSeparators(path)));
}

} // namespace

#ifdef _WIN32

bool LockFile::try_lock()
{
    if (handle_)
        return true;
    // Shared for deleting too, so that the lock never stands in the way of somebody who cleans the folder up.
    const HANDLE file = CreateFileW(
        QDir::toNativeSeparators(path_).toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw cannot_open(path_);
    OVERLAPPED first_byte{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first_byte)) {
        const DWORD failure = GetLastError();
        CloseHandle(file);
        if (failure == ERROR_LOCK_VIOLATION)
            return false;
        throw cannot_lock(path_);
    }
    handle_ = file;
    return true;
}

void LockFile::unlock()
{
    if (!handle_)
        return;
    OVERLAPPED first_byte{};
    UnlockFileEx(handle_, 0, 1, 0, &first_byte);
    CloseHandle(handle_);
    handle_ = nullptr;
}

#else

bool LockFile::try_lock()
{
    if (descriptor_ >= 0)
        return true;
    const int file = open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        throw cannot_open(path_);
    // flock, not fcntl: the locks of fcntl belong to the process, so that a second open in this one would be let in.
    int locked = 0;
    do
        locked = flock(file, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int failure = errno;
        close(file);
        if (failure == EWOULDBLOCK)
            return false;
        throw cannot_lock(path_);
    }
    descriptor_ = file;
    return true;
}

void LockFile::unlock()
{
    if (descriptor_ < 0)
        return;
    // Not by the close alone: a child that has been forked but has not started its program yet shares the open file.
    flock(descriptor_, LOCK_UN);
    close(descriptor_);
    descriptor_ = -1;
}

#endif

} // namespace teskar
