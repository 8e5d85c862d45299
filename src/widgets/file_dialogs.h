#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace teskar {

/// The file that the user picks; nothing on a cancel. `filter` is a Qt name filter, its choices joined by ";;".
std::optional<QString> choose_file_to_open(QWidget* parent, const QString& caption, const QString& start,
                                           const QString& filter);

/// The same for a file to write. A name typed without an extension gets the chosen filter's.
std::optional<QString> choose_file_to_save(QWidget* parent, const QString& caption, const QString& start,
                                           const QString& filter);

} // namespace teskar
