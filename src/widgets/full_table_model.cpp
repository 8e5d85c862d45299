#include "widgets/full_table_model.h"

#include "base/error.h"

#include <QSqlError>
#include <QSqlQuery>

namespace teskar {

FullTableModel::FullTableModel(const QString& table, QObject* parent) : QSqlTableModel(parent)
{
    QSqlTableModel::setTable(table);
}

bool FullTableModel::select()
{
    // A select that meets a locked database makes QSqlTableModel forget the table's columns for good. So the read lock
    // is taken first, by a query that holds it until the select is over.
    QSqlQuery read_lock(database());
    if (!read_lock.exec("SELECT 1 FROM sqlite_master")) {
        setLastError(read_lock.lastError());
        return false;
    }
    if (!QSqlTableModel::select())
        return false;
    while (canFetchMore())
        fetchMore();
    return true;
}

void FullTableModel::reload()
{
    if (!select())
        throw Error(lastError().text());
}

void FullTableModel::show_only(const QString& condition)
{
    const bool reloads_itself = query().isActive();
    setFilter(condition);
    if (!reloads_itself)
        select();
}

} // namespace teskar
