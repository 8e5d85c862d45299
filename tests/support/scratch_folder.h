#pragma once

#include "base/program_folder.h"
#include "storage/database.h"

#include <QTemporaryDir>

namespace teskar::test {

/// A temporary program folder with a new database.
class ScratchFolder : private QTemporaryDir, public ProgramFolder {
public:
    ScratchFolder();

    using ProgramFolder::path;

    Database open() const { return Database(database()); }
    /// Writes a file, making its folder, and returns its path.
    QString put(const QString& relative, const QByteArray& bytes) const;
    /// The sorted names of the entries of a subfolder.
    QStringList names(const QString& relative) const;
    /// The rows of a query, each as its columns joined by "|", NULL written "NULL".
    QStringList rows(const QString& sql) const;
};

} // namespace teskar::test
