#pragma once

#include "sheets/workbook.h"

#include <QByteArray>

#include <map>

namespace teskar {

/// Fills cells of an existing .xlsx workbook and saves the copy. All else in the file survives: styles (also those of
/// the cells filled), validations, hidden sheets. Rows and columns count from 0. Every failure throws Error.
class XlsxTemplate {
public:
    explicit XlsxTemplate(const QString& path);

    /// The sheet as the template file holds it, without what has been set since.
    Sheet sheet(const QString& title) const;

    /// Sets one cell for each value, from column A of `first_row` on; cells beyond a row's last value keep what they
    /// hold. A text stays text whatever it looks like; an absent value or an empty text clears the cell.
    /// Throws Error if there is no such sheet, even for no rows.
    void set_rows(const QString& title, int first_row, std::vector<SheetRow> rows);

    /// Leaves an older file of that name whole if it fails.
    void save_as(const QString& path) const;

private:
    QByteArray bytes_;
    Workbook workbook_;
    std::map<QString, std::map<int, SheetRow>> new_rows_; // by sheet title and row
};

} // namespace teskar
