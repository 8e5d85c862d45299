#include "window/working_view.h"

#include "base/text.h"
#include "codes/tax_rates.h"
#include "storage/main_row.h"
#include "ui_main_window.h"
#include "window/figure_delegate.h"
#include "window/money_text.h"

#include <QSqlRecord>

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

WorkingView::WorkingView(Ui_MainWindow& ui) : view_(*ui.main_tableView)
{
    main_fetchall();
    view_.setModel(&model_);
    view_.setItemDelegate(new FigureDelegate(&view_));
    view_.resizeColumnsToContents();
    for (const char* name : {"id", "email", "hszk", "zklv"})
        view_.hideColumn(model_.fieldIndex(name));
    view_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(&view_, &QTableView::doubleClicked, this, &WorkingView::main_double_click);
}

void WorkingView::show_first_mismatch()
{
    const QModelIndex top = model_.index(0, model_.fieldIndex("spbmjc"));
    if (!top.isValid())
        return;
    for (const QModelIndex& marked : model_.match(top, Qt::DisplayRole, rate_mismatch_marker, 1, Qt::MatchContains)) {
        view_.scrollTo(marked);
        view_.setCurrentIndex(marked);
    }
}

void WorkingView::main_double_click(const QModelIndex& index)
{
    const QString field = model_.record().fieldName(index.column());
    if (field == "spbmjc" || field == "spbm")
        emit code_wanted(index.siblingAtColumn(model_.fieldIndex("spmc")).data().toString());
}

} // namespace teskar
