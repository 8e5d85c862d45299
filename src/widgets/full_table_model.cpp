#include "widgets/full_table_model.h"

#include "base/error.h"

#include <QSqlError>

namespace teskar {

FullTableModel::FullTableModel(const QString& table, QObject* parent) : QSqlTableModel(parent)
{
    QSqlTableModel::setTable(table);
}

bool FullTableModel::select()
{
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

} // namespace teskar
