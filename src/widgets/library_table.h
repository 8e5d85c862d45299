#pragma once

#include "widgets/full_table_model.h"
#include "widgets/host.h"

#include <QSqlRecord>

#include <functional>
#include <optional>
#include <vector>

class QTableView;

namespace teskar {

struct LibraryColumn {
    QString caption;
    int width = 0; ///< in pixels; 0 hides the column
};

/// A library table: its column 0 is the key `id`, and its column 1 a unique name.
struct LibraryLayout {
    QString table;
    QString name_field;
    std::vector<LibraryColumn> columns; ///< all of them, in the table's order
    QString insert_blank_row;           ///< the statement that adds a row with the empty name
};

/// What the customer tab and the goods-code tab share: a table that is edited in place, sorted by a click on a header,
/// searched by name, and added to and deleted from by buttons. Rows are addressed by `id`, since a reload may move
/// them.
///
/// An edited cell is written at once. If the write fails, the view goes back to the stored row and the reason is shown,
/// unless the edit hook has already complained of what stopped it: a rule of the table, such as its unique names, or an
/// edit that the hook took back. A failure of the database itself, such as a lock, is always shown.
class LibraryTable : public QObject {
public:
    /// Sees the row that is about to be written and may change it; only the edited field reaches the table.
    /// What it throws is shown, and the write goes on.
    using EditHook = std::function<void(QSqlRecord&)>;

    /// Sets the view up, without loading it: call `reload` when the tab is ready.
    LibraryTable(Host& host, QTableView& view, LibraryLayout layout, EditHook change_item);

    FullTableModel& model() { return *model_; }

    /// Loads every row under the present filter and order. Afterwards no row is current. Never throws.
    void reload();
    /// Reloads with only the rows that meet an SQL condition; with all of them if it is empty.
    void set_filter(const QString& condition);

    /// The row of the view's current cell, if there is one.
    std::optional<QSqlRecord> current_record() const;
    std::optional<qint64> current_id() const;
    /// Where the view shows that row; nothing if it is gone or filtered out.
    std::optional<int> row_of(qint64 id) const;

    // The commands behind the buttons. They throw Error if the database refuses, and then have changed nothing.

    /// Adds a row in place of any that still has no name, and opens its name for typing.
    void add_row();
    /// Deletes the selected rows if the user agrees. `question` takes the top row's name and the number of rows.
    void delete_selected(const QString& question);
    /// Empties the table if the user agrees.
    void delete_all();
    /// Asks for a text and shows the rows whose name contains it; "%" and "_" are wildcards. A cancel shows all rows.
    void search(const QString& title, const QString& label);

    // For the edit hook.

    enum class Reopen { no, yes };
    /// Shows the message as soon as the write is over, and then may open the edited cell again.
    void complain(const QString& message, Reopen reopen);
    /// Whether the record's name is filled in and no other row's. If not, complains with the name in `message`'s "{}"
    /// and appends "(1)" to a repeated name. Throws Error.
    bool check_name(QSqlRecord& record, const QString& message);

private:
    struct Cell {
        qint64 id = 0;
        int column = 0;
    };

    void sort_by(int column);
    void check_edit(QSqlRecord& record);
    void show_complaints();
    void edit(Cell cell);
    qint64 id_at(int row) const;
    std::vector<int> selected_rows() const;

    Host& host_;
    QTableView& view_;
    LibraryLayout layout_;
    EditHook change_item_;
    FullTableModel* model_;
    Qt::SortOrder paixu_ = Qt::AscendingOrder; ///< 排序: the direction of the next header click, whatever its column
    QStringList complaints_;
    Cell edited_;
    bool reopen_ = false;
};

/// Gives the columns of a view, which has its model, their captions and widths.
void lay_out_columns(QTableView& view, const std::vector<LibraryColumn>& columns);

/// Sets a field to a text. Unlike QSqlRecord::setValue, it never turns an empty text into NULL.
void set_text(QSqlRecord& record, const QString& field, const QString& text);

} // namespace teskar
