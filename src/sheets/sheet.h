#pragma once

#include "base/value.h"

#include <QString>

#include <vector>

namespace teskar {

using SheetRow = std::vector<Value>;

/// The cells of one sheet, as a rectangle from A1 to the last row and column that hold a value.
/// Rows and columns count from 0.
///
/// A cell is absent, a text (untrimmed) or a double. A formula gives its cached result, a date its serial number and
/// an error its text ("#DIV/0!"). Integers are rare: a boolean is 1 or 0, and a whole number that an .xlsx file
/// spells with more digits than a double holds keeps them all.
class Sheet {
public:
    explicit Sheet(QString name = {}) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    int row_count() const { return static_cast<int>(rows_.size()); }
    int column_count() const { return column_count_; }

    /// Absent anywhere outside the rectangle.
    const Value& cell(int row, int column) const;

    /// A copy of the row, `column_count()` cells long. Throws Error if the sheet has no such row.
    SheetRow row(int row) const;

    /// A copy of every row. Throws Error if a stray cell far out makes the rectangle too large to hold.
    std::vector<SheetRow> rows() const;

    /// Grows the rectangle as needed. Throws Error beyond the limits of a workbook, or of what is kept in memory.
    void set_cell(int row, int column, Value value);

private:
    QString name_;
    std::vector<SheetRow> rows_; // each only as long as its last value, so that one stray cell costs little
    int column_count_ = 0;
    size_t stored_cells_ = 0;
};

} // namespace teskar
