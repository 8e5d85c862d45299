#include "window/working_view.h"

#include "base/text.h"
#include "storage/main_row.h"
#include "ui_main_window.h"
#include "window/figure_delegate.h"
#include "window/money_text.h"

#include <algorithm>

namespace teskar {
namespace {

/// The column of a figure in the table, which starts with `id`.
constexpr int column_of(Figure MainRow::*figure)
{
    return 1 + static_cast<int>(std::ranges::find(main_fields, figure, &MainField::figure) - main_fields.begin());
}

constexpr int first_figure_column = column_of(&MainRow::sl);
constexpr int first_money_column = column_of(&MainRow::je);

} // namespace

ExampleTableModel::ExampleTableModel() : FullTableModel("shadow")
{
    setEditStrategy(OnManualSubmit);
    setSort(0, Qt::AscendingOrder);
    for (const MainField& field : main_fields)
        setHeaderData(fieldIndex(field.name), Qt::Horizontal, QString(field.caption));
}

QVariant ExampleTableModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::TextAlignmentRole && index.column() >= first_figure_column)
        return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);

    const QVariant value = FullTableModel::data(index, role);
    if (role == Qt::DisplayRole && index.column() >= first_money_column)
        if (const auto amount = two_decimals(value))
            return group_thousands(*amount);
    return value;
}

WorkingView::WorkingView(Ui_MainWindow& ui)
{
    main_fetchall();
    QTableView* view = ui.main_tableView;
    view->setModel(&model_);
    view->setItemDelegate(new FigureDelegate(view));
    view->resizeColumnsToContents();
    for (const char* name : {"id", "email", "hszk", "zklv"})
        view->hideColumn(model_.fieldIndex(name));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace teskar
