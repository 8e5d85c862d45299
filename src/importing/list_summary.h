#pragma once

#include "storage/main_row.h"
#include "storage/settings.h"

#include <span>

namespace teskar {

/// What the user is told of an organized list.
struct ListSummary {
    QString warning; ///< for the message box; empty if the lines add up and every document is within the limit
    QString status;  ///< for the status bar: the totals, or the warning in short
};

ListSummary summarize_list(std::span<const MainRow> lines, const Settings& settings);

} // namespace teskar
