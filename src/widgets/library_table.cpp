#include "widgets/library_table.h"

#include "base/text.h"
#include "storage/database.h"
#include "widgets/message_box.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

#include <set>
#include <utility>

namespace teskar {
namespace {

constexpr int id_column = 0;
constexpr int name_column = 1;

/// Takes a refused edit back. Left pending, it would stay on show and make every other cell read-only.
class RevertingModel final : public FullTableModel {
public:
    using OnRefusal = std::function<void(const QSqlError& reason)>;

    RevertingModel(const QString& table, QObject* parent, OnRefusal on_refusal)
        : FullTableModel(table, parent), on_refusal_(std::move(on_refusal))
    {
    }

    bool submit() override
    {
        if (FullTableModel::submit())
            return true;
        const QSqlError reason = lastError();
        revertAll();
        on_refusal_(reason);
        return false;
    }

private:
    OnRefusal on_refusal_;
};

/// Whether the database failed to write the row, as under another connection's lock. A refusal by one of the table's
/// rules, such as its unique names, is no such failure, nor is a row with no field left to write.
bool is_failed_write(const QSqlError& reason)
{
    const QString code = reason.nativeErrorCode();
    return !code.isEmpty() && !is_rule_refusal(code);
}

} // namespace

LibraryTable::LibraryTable(Host& host, QTableView& view, LibraryLayout layout, EditHook change_item)
    : host_(host), view_(view), layout_(std::move(layout)), change_item_(std::move(change_item))
{
    model_ = new RevertingModel(layout_.table, this, [this](const QSqlError& reason) {
        // What the hook has complained of explains a refusal, such as that of a repeated name, or an edit taken back.
        // It does not explain a lock, which kept quiet would leave the user taking the row for what the hook made of
        // it.
        if (complaints_.isEmpty() || is_failed_write(reason))
            complain(reason.text(), Reopen::no);
    });
    model_->setSort(id_column, Qt::AscendingOrder);
    model_->setEditStrategy(QSqlTableModel::OnFieldChange);
    connect(model_, &QSqlTableModel::beforeUpdate, this, [this](int, QSqlRecord& record) { check_edit(record); });

    view_.setModel(model_);
    view_.setSelectionMode(QAbstractItemView::ContiguousSelection);
    view_.setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(view_.horizontalHeader(), &QHeaderView::sectionClicked, this, &LibraryTable::sort_by);
    lay_out_columns(view_, layout_.columns);
}

void LibraryTable::reload()
{
    model_->select();
}

void LibraryTable::set_filter(const QString& condition)
{
    model_->show_only(condition);
}

std::optional<QSqlRecord> LibraryTable::current_record() const
{
    const QModelIndex current = view_.currentIndex();
    return current.isValid() ? std::optional(model_->record(current.row())) : std::nullopt;
}

std::optional<qint64> LibraryTable::current_id() const
{
    const QModelIndex current = view_.currentIndex();
    return current.isValid() ? std::optional(id_at(current.row())) : std::nullopt;
}

std::optional<int> LibraryTable::row_of(qint64 id) const
{
    for (int row = model_->rowCount() - 1; row >= 0; --row) {
        if (id_at(row) == id)
            return row;
    }
    return std::nullopt;
}

void LibraryTable::add_row()
{
    Database db(host_.folder().database());
    Transaction transaction(db);
    db.run(fill("DELETE FROM {} WHERE {}=''", layout_.table, layout_.name_field));
    db.run(layout_.insert_blank_row);
    const qint64 id = db.last_insert_id();
    transaction.commit();

    reload();
    if (!row_of(id))
        set_filter({});
    edit({id, name_column});
}

void LibraryTable::delete_selected(const QString& question)
{
    const std::vector<int> rows = selected_rows();
    if (rows.empty()) {
        host_.msgbox("未选中任何行。");
        return;
    }
    // Taken before the question, because a job that ends while the box is open reloads the view.
    std::vector<qint64> ids;
    ids.reserve(rows.size());
    for (const int row : rows)
        ids.push_back(id_at(row));
    if (!confirm(host_.widget(),
                 fill(question, model_->index(rows.front(), name_column).data().toString(), rows.size())))
        return;

    try {
        Database db(host_.folder().database());
        Transaction transaction(db);
        Statement remove = db.query(fill("DELETE FROM {} WHERE id=?", layout_.table));
        for (const qint64 id : ids)
            remove.with(id).run();
        transaction.commit();
    } catch (const Error&) {
        reload();
        throw;
    }
    reload();
    host_.msgbox("删除已完成。");
}

void LibraryTable::delete_all()
{
    if (!confirm(host_.widget(), "确定要删除所有记录?"))
        return;
    Database db(host_.folder().database());
    Transaction transaction(db);
    db.clear_table(layout_.table);
    transaction.commit();
    reload();
}

void LibraryTable::search(const QString& title, const QString& label)
{
    QString text = QInputDialog::getText(host_.widget(), title, label);
    set_filter(text.isEmpty() ? QString() : fill("{} like '%{}%'", layout_.name_field, text.replace('\'', "''")));
}

void LibraryTable::complain(const QString& message, Reopen reopen)
{
    // A box opened from inside the write would take the focus from an editor that is still handing over its value.
    if (complaints_.isEmpty())
        QTimer::singleShot(0, this, &LibraryTable::show_complaints);
    complaints_ << message;
    reopen_ = reopen_ || reopen == Reopen::yes;
}

bool LibraryTable::check_name(QSqlRecord& record, const QString& message)
{
    const QString name = record.value(layout_.name_field).toString();
    const QString others = fill("SELECT COUNT(*) FROM {} WHERE {}=? AND id!=?", layout_.table, layout_.name_field);
    if (!name.isEmpty() &&
        Database(host_.folder().database()).count(others, name, record.value(id_column).toLongLong()) == 0)
        return true;

    complain(fill(message, name), Reopen::yes);
    if (!name.isEmpty())
        record.setValue(layout_.name_field, name + "(1)");
    return false;
}

void LibraryTable::sort_by(int column)
{
    model_->setSort(column, paixu_);
    paixu_ = paixu_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    reload();
}

void LibraryTable::check_edit(QSqlRecord& record)
{
    edited_ = {record.value(id_column).toLongLong(), name_column};
    for (int column = name_column; column < record.count(); ++column) {
        if (record.isGenerated(column))
            edited_.column = column;
    }
    guarded(
        "changeItem error:{trace}\n", [&] { change_item_(record); },
        [this](const QString& message) { complain(message, Reopen::no); });
}

void LibraryTable::show_complaints()
{
    const Cell cell = edited_;
    const bool reopen = std::exchange(reopen_, false);
    for (const QString& message : std::exchange(complaints_, {}))
        host_.msgbox(message);
    if (reopen)
        edit(cell);
}

void LibraryTable::edit(Cell cell)
{
    if (const auto row = row_of(cell.id)) {
        const QModelIndex index = model_->index(*row, cell.column);
        view_.setCurrentIndex(index);
        view_.edit(index);
    }
}

qint64 LibraryTable::id_at(int row) const
{
    return model_->index(row, id_column).data().toLongLong();
}

std::vector<int> LibraryTable::selected_rows() const
{
    // QItemSelectionModel::selectedRows would ask every cell for its flags.
    std::set<int> rows;
    for (const QItemSelectionRange& range : view_.selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    }
    return {rows.begin(), rows.end()};
}

void lay_out_columns(QTableView& view, const std::vector<LibraryColumn>& columns)
{
    for (int column = 0; const auto& [caption, width] : columns) {
        view.model()->setHeaderData(column, Qt::Horizontal, caption);
        if (width > 0)
            view.setColumnWidth(column, width);
        else
            view.hideColumn(column);
        ++column;
    }
}

void set_text(QSqlRecord& record, const QString& field, const QString& text)
{
    record.setValue(field, text.isNull() ? QString("") : text);
}

} // namespace teskar
