#pragma once

#include "base/program_folder.h"

namespace teskar {

/// The file `run_status.txt`, by which a second start learns that the program runs in this folder already.
class RunMarker {
public:
    explicit RunMarker(const ProgramFolder& folder) : path_(folder.path("run_status.txt")) {}

    /// True after a crash as well, so the user has the last word.
    bool says_running() const;
    /// Throws Error.
    void claim();
    /// Removes the file, if this run has claimed it. Throws Error.
    void release();

private:
    QString path_;
    bool claimed_ = false;
};

} // namespace teskar
