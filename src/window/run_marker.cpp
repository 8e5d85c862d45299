#include "window/run_marker.h"

#include "base/files.h"
#include "base/lock_file.h"
#include "base/text.h"

#include <QFile>

#include <utility>

namespace teskar {
namespace {

/// More copies than anybody starts by hand.
constexpr int most_copies = 100;

QString presence_path(const ProgramFolder& folder, int copy)
{
    return folder.path(fill("run_status.{}.lock", copy));
}

} // namespace

RunMarker::RunMarker(const ProgramFolder& folder) : folder_(folder), path_(folder.path("run_status.txt")) {}

RunMarker::~RunMarker() = default;

bool RunMarker::says_running() const
{
    QFile file(path_);
    return file.open(QIODevice::ReadOnly) && file.read(1) == "1";
}

void RunMarker::claim()
{
    replace_file(path_, "1");
    claimed_ = true;
    for (int copy = 1; copy <= most_copies && !presence_; ++copy)
        if (auto lock = make_lock_file(presence_path(folder_, copy)); lock->tryLock(0))
            presence_ = std::move(lock);
}

void RunMarker::release()
{
    if (!std::exchange(claimed_, false))
        return;
    presence_.reset();
    if (!others_present())
        remove_file(path_);
}

bool RunMarker::others_present() const
{
    // A lock that can be taken was left by a copy that has died; taking it clears it away.
    for (int copy = 1; copy <= most_copies; ++copy) {
        const QString path = presence_path(folder_, copy);
        if (!QFile::exists(path))
            continue;
        const auto lock = make_lock_file(path);
        if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError)
            return true;
    }
    return false;
}

} // namespace teskar
