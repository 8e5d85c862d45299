#pragma once

#include "base/files.h"

#include <QTemporaryDir>

namespace teskar {

/// A temporary folder that lasts as long as the fuzzer runs.
inline QString scratch_dir()
{
    static const QTemporaryDir dir;
    return dir.path();
}

/// For a reader that takes a path: writes the bytes over the previous input and returns the file's path.
inline QString input_file(const QByteArray& bytes)
{
    const QString path = scratch_dir() + "/input";
    replace_file(path, bytes);
    return path;
}

} // namespace teskar
