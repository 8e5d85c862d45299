#pragma once

#include "sheets/sheet.h"
#include "templates/mapping.h"

#include <vector>

namespace teskar {

/// The titles of a mapping, looked up once in the title row of a sheet. It must not outlive the sheet.
class MappedColumns {
public:
    /// Throws a Refusal for a title that two fields share, or that the row holds other than exactly once.
    MappedColumns(const Sheet& sheet, int sheet_row, const Mapping& mapping);

    bool has_title(size_t field) const { return !columns_[field].empty(); }
    /// The field's title; of a joined title, the last part.
    const QString& col_title(size_t field) const { return columns_[field].back().title; }
    /// The field's cell in this row; for a joined title, the texts of its cells with a blank between each two.
    /// Throws a Refusal for a formula whose result the file does not keep.
    Value cell_value(int row, size_t field) const;

private:
    struct Column {
        QString title;
        int index;
    };

    const Sheet& sheet_;
    PerField<std::vector<Column>> columns_;
};

} // namespace teskar
