#pragma once

#include "widgets/full_table_model.h"

class QTableView;
class Ui_MainWindow;

namespace teskar {

/// Table `shadow` under its captions, with the figures right-aligned and the money grouped by thousands.
/// The edit role gives the stored value.
class ExampleTableModel final : public FullTableModel {
public:
    ExampleTableModel();

    QVariant data(const QModelIndex& index, int role) const override;
};

/// The read-only table of the main tab that shows the imported lines.
class WorkingView final : public QObject {
    Q_OBJECT

public:
    explicit WorkingView(Ui_MainWindow& ui);

    /// Shows table `shadow` as it is now. Throws Error.
    void main_fetchall() { model_.reload(); }
    /// Scrolls to the first line whose short name carries the mismatch marker, and makes it current.
    void show_first_mismatch();

signals:
    /// The user wants to choose the code of these goods in the catalogue.
    void code_wanted(const QString& spmc);

private:
    void main_double_click(const QModelIndex& index);

    QTableView& view_;
    ExampleTableModel model_;
};

} // namespace teskar
