#include "window/run_marker.h"

#include "base/files.h"

#include <QFile>

#include <utility>

namespace teskar {

bool RunMarker::says_running() const
{
    QFile file(path_);
    return file.open(QIODevice::ReadOnly) && file.read(1) == "1";
}

void RunMarker::claim()
{
    replace_file(path_, "1");
    claimed_ = true;
}

void RunMarker::release()
{
    if (std::exchange(claimed_, false))
        remove_file(path_);
}

} // namespace teskar
