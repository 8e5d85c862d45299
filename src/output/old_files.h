#pragma once

#include <QString>

namespace teskar {

/// Removes the output of an earlier run, if it is there. If that fails, which mostly means that another program holds
/// the file open, throws a Refusal with the text `in_use`.
void remove_old_file(const QString& path, const QString& in_use);

} // namespace teskar
