#pragma once

#include <QString>

namespace teskar {

/// Writes a diagnostic line, in UTF-8, to the standard output. Without a console it goes nowhere.
void print_line(const QString& line);

} // namespace teskar
