/*
 * Keeps the name in one UTF-8 file and caches nothing, so a later run reads what an earlier one
 * wrote.
 */
#include "batch/in_flight.h"

#include "base/files.h"

#include <QFileInfo>

namespace teskar {

std::optional<QString> InFlight::name() const
{
    if (!QFileInfo::exists(path_))
        return std::nullopt;
    const QString name = QString::fromUtf8(read_bytes(path_));
    // An empty record counts as no request in hand.
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

void InFlight::hand_over(const QString& name)
{
    replace_file(path_, name.toUtf8());
}

void InFlight::settle()
{
    remove_file(path_);
}

} // namespace teskar
