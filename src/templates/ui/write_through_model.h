#pragma once

#include "widgets/full_table_model.h"

namespace teskar {

/// A table in the order of its ids whose cells are stored, as typed, as soon as they are edited.
class WriteThroughModel final : public FullTableModel {
    Q_OBJECT

public:
    explicit WriteThroughModel(const QString& table);

    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    /// An edit could not be stored, and its cell shows the stored value again.
    void edit_failed(const QString& reason);
};

} // namespace teskar
