#pragma once

#include "base/lock_file.h"
#include "base/program_folder.h"

#include <memory>

namespace teskar {

/// The file `run_status.txt`, by which a second start learns that the program runs in this folder already. Each copy
/// that has claimed it also holds a lock file of its own beside it, so that only the last copy to go removes it: one
/// that goes early, while another still works on the folder, must leave the next start its question. A copy that has
/// crashed leaves the file, but the system takes its lock away, so that the next start knows that none runs.
class RunMarker {
public:
    explicit RunMarker(const ProgramFolder& folder);
    ~RunMarker();

    /// Whether the file says that the program runs here and another copy holds its lock, or may (see
    /// `others_present`). Throws nothing.
    bool another_copy_runs() const;
    /// Throws Error.
    void claim();
    /// Removes the file, if this run has claimed it and no other copy still holds its lock. Throws Error.
    void release();

private:
    /// Whether a copy of the program other than this one holds its lock, or may: as when a lock file cannot be locked.
    bool others_present() const;

    ProgramFolder folder_;
    QString path_;
    bool claimed_ = false;
    std::unique_ptr<LockFile> presence_;
};

} // namespace teskar
