#include "templates/ui/write_through_model.h"

#include <QSqlError>

namespace teskar {

WriteThroughModel::WriteThroughModel(const QString& table) : FullTableModel(table)
{
    setSort(0, Qt::AscendingOrder);
    setEditStrategy(OnFieldChange);
}

bool WriteThroughModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (FullTableModel::setData(index, value, role))
        return true;
    // Qt would go on showing the edit, and refuse every other one.
    if (isDirty()) {
        const QString reason = lastError().text();
        revertAll();
        emit edit_failed(reason);
    }
    return false;
}

} // namespace teskar
