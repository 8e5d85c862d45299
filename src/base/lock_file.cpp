#include "base/lock_file.h"

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// Refusals, since the text is all that a user needs: which file, and what the system said.
Refusal cannot_open(const QString& path, unsigned long reason)
{
    const QFileInfo file(path);
    const char* form = file.exists() || file.isSymLink() ? "无法打开文件“{}”：{}" : "无法创建文件“{}”：{}";
    return Refusal(fill(form, QDir::toNativeSeparators(path), system_reason(reason)));
}

Refusal cannot_lock(const QString& path, unsigned long reason)
{
    return Refusal(fill("无法锁定文件“{}”：{}", QDir::toNativeSeparators(path), system_reason(reason)));
}

} // namespace

#ifdef _WIN32

namespace {

/// Far past the end of the file, so that the lock keeps nobody from reading what the file holds.
OVERLAPPED locked_byte()
{
    constexpr unsigned long long offset = 1ULL << 40;
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

} // namespace

bool LockFile::try_lock()
{
    if (handle_)
        return true;
    // Read access is all that a lock needs. Not shared for deleting, so that nobody can remove the file while it is
    // held and lock a new one of the same name. The handle is not inherited: a child keeps nothing.
    const HANDLE file =
        CreateFileW(QDir::toNativeSeparators(path_).toStdWString().c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw cannot_open(path_, GetLastError());
    OVERLAPPED place = locked_byte();
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) {
        const DWORD failure = GetLastError();
        CloseHandle(file);
        if (failure == ERROR_LOCK_VIOLATION)
            return false;
        throw cannot_lock(path_, failure);
    }
    handle_ = file;
    return true;
}

void LockFile::unlock()
{
    if (!handle_)
        return;
    OVERLAPPED place = locked_byte();
    UnlockFileEx(handle_, 0, 1, 0, &place);
    CloseHandle(handle_);
    handle_ = nullptr;
}

#else

namespace {

/// Read access is all that flock needs, so that a lock file that is read-only to this user, or another user's, can
/// still be locked. Write access is asked for first, since some network file systems lock only what is open for
/// writing. The descriptor is closed on exec, so that a program that a holder starts keeps nothing once the holder has
/// gone.
int open_to_lock(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int file = open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS))
        return file;
    return open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
}

} // namespace

bool LockFile::try_lock()
{
    if (descriptor_ >= 0)
        return true;
    const int file = open_to_lock(path_);
    if (file < 0)
        throw cannot_open(path_, errno);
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
        throw cannot_lock(path_, failure);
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
