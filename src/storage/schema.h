#pragma once

#include <QString>

namespace teskar {

/// Builds a new database with every table, in place of any that exists. The file appears only once it is complete.
/// Throws Error.
void database_init(const QString& path);

/// Brings a database of an earlier version to the current layout, keeping its settings and libraries.
/// Throws Error, and then has changed nothing.
void update_database(const QString& path);

} // namespace teskar
