#pragma once

#include <QSqlTableModel>

namespace teskar {

/// A table model on the application's connection that always holds every row. A partly fetched model would keep a
/// read lock, and every write on another connection would fail.
class FullTableModel : public QSqlTableModel {
    Q_OBJECT

public:
    explicit FullTableModel(const QString& table, QObject* parent = nullptr);

    /// While another connection locks the database, it fails and keeps the rows that it has.
    bool select() override;
    /// As `select`, but throws Error if the table cannot be read.
    void reload();
    /// Loads only the rows that meet an SQL condition; all of them if it is empty. Never throws.
    void show_only(const QString& condition);
};

} // namespace teskar
