/*
 * Builds a throwaway program folder on disk with an initialised database, then lets a test put
 * files in and read entry names and query rows back as plain strings.
 */
#include "support/scratch_folder.h"

#include "base/files.h"
#include "storage/schema.h"

namespace teskar::test {

// The temporary directory is the first base, so it exists before its path goes to the second.
ScratchFolder::ScratchFolder() : ProgramFolder(QTemporaryDir::path())
{
    database_init(database());
}

QString ScratchFolder::put(const QString& relative, const QByteArray& bytes) const
{
    make_folder(QFileInfo(path(relative)).path());
    replace_file(path(relative), bytes);
    return path(relative);
}

QStringList ScratchFolder::names(const QString& relative) const
{
    return QDir(path(relative)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList ScratchFolder::rows(const QString& sql) const
{
    QStringList lines;
    Database db = open();
    for (auto row = db.query(sql); row.next();) {
        QStringList columns;
        for (int column = 0; column < row.column_count(); ++column)
            columns << (is_null(row.value(column)) ? "NULL" : row.text(column));
        lines << columns.join('|');
    }
    return lines;
}

} // namespace teskar::test
