#pragma once

#include "base/program_folder.h"

#include <QPixmap>

#include <map>

namespace teskar {

/// By the path of each picture within the project.
using Pictures = std::map<QString, QPixmap>;

inline QString help_picture(const QString& name)
{
    return "resources/image/" + name;
}

/// The real window at work in a new demo folder, and that folder's templates.
Pictures take_screenshots(const ProgramFolder& folder);

/// Where to click in the invoicing software, and which folders to give it.
Pictures draw_diagrams();

} // namespace teskar
