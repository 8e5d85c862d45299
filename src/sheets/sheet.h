#pragma once

#include "base/error.h"
#include "base/value.h"

#include <QString>

#include <deque>
#include <vector>

namespace teskar {

using SheetRow = std::vector<Value>;

/// The cells of one sheet, as a rectangle from A1 to the last row and column that hold a value.
/// Rows and columns count from 0.
///
/// A cell is absent, a text (untrimmed) or a double. A formula gives its cached result, a date its serial number and
/// an error its text ("#DIV/0!"). Integers are rare: a boolean is 1 or 0, and a whole number that an .xlsx file
/// spells with more digits than a double holds keeps them all. A formula whose result the file does not keep, as
/// some programs write them, reads as absent, and `lacks_result` tells it from an empty cell.
class Sheet {
public:
    explicit Sheet(QString name = {}) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    int row_count() const { return static_cast<int>(rows_.size()); }
    int column_count() const { return column_count_; }

    /// Absent anywhere outside the rectangle.
    const Value& cell(int row, int column) const;

    /// Whether the cell holds a formula whose result the file does not keep.
    bool lacks_result(int row, int column) const;

    /// A copy of the row, `column_count()` cells long. Throws Error if the sheet has no such row.
    SheetRow row(int row) const;

    /// A copy of every row. Throws Error if a stray cell far out makes the rectangle too large to hold.
    std::vector<SheetRow> rows() const;

    /// A value that this sheet keeps. Many cells may share one.
    enum class ValueId : quint32 { absent, without_result };
    ValueId keep(Value value);

    /// Grows the rectangle as needed. Throws Error beyond the limits of a workbook, or of what is kept in memory.
    void set_cell(int row, int column, ValueId value);
    void set_cell(int row, int column, Value value) { set_cell(row, column, keep(std::move(value))); }

private:
    /// A row's stretch of `cells_`. It ends with the row's last value, so that one stray cell costs little.
    struct Stretch {
        int start = 0;
        int length = 0;
    };

    struct RecentNumber {
        quint64 bits = 0;
        ValueId id = ValueId::absent;
    };
    static constexpr size_t recent_number_count = 4096;

    ValueId id_at(int row, int column) const;
    ValueId append(Value value);
    void lengthen(Stretch& row, int length);
    Error too_large() const;

    // A list repeats most of its texts, and filling fresh memory is what reading it costs most.
    QString name_;
    std::deque<Value> values_{Value(), Value()};
    std::deque<ValueId> cells_;
    std::vector<Stretch> rows_;
    std::vector<RecentNumber> recent_numbers_{recent_number_count};
    int column_count_ = 0;
};

/// The cell, as an import reads it. Throws a Refusal that names the column by its caption, and the row, if the cell
/// holds a formula whose result the file does not keep: read as empty, it would lose a discount without a word.
const Value& imported_cell(const Sheet& sheet, int row, int column, const QString& caption);

/// The same, for a sheet whose columns have no captions: the refusal names the sheet, and the column by its number.
const Value& imported_cell(const Sheet& sheet, int row, int column);

} // namespace teskar
