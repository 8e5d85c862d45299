#pragma once

#include "base/program_folder.h"

namespace teskar {

/// The user's desktop folder as the system records it, whether or not it exists; empty if it is not known.
QString desktop_path();

/// Where a file chooser for the vendors' exports starts: the desktop if it exists, else the program folder.
QString desktop_or(const ProgramFolder& folder);

/// Puts a launcher for `executable` into the folder `desktop`, unless one of its name is there. A failure is silent.
void create_shortcut(const QString& desktop, const QString& executable, const ProgramFolder& folder);

} // namespace teskar
