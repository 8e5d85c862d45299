#include "window/run_marker.h"

#include "base/error.h"
#include "base/files.h"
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

bool RunMarker::another_copy_runs() const
{
    QFile file(path_);
    return file.open(QIODevice::ReadOnly) && file.read(1) == "1" && others_present();
}

void RunMarker::claim()
{
    replace_file(path_, "1");
    claimed_ = true;
    for (int copy = 1; copy <= most_copies && !presence_; ++copy) {
        auto lock = std::make_unique<LockFile>(presence_path(folder_, copy));
        try {
            if (lock->try_lock())
                presence_ = std::move(lock);
        } catch (const Error&) {
            // Another number will do.
        }
    }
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
    // The files stay when their copies end. Those that no copy has made are not made here.
    for (int copy = 1; copy <= most_copies; ++copy) {
        const QString path = presence_path(folder_, copy);
        if (!QFile::exists(path))
            continue;
        try {
            if (!LockFile(path).try_lock())
                return true;
        } catch (const Error&) {
            // A lock file that this copy cannot lock may still be locked by another one. The marker stays, and the next
            // start asks.
            return true;
        }
    }
    return false;
}

} // namespace teskar
