#pragma once

#include "sheets/workbook_writer.h"

#include <QStringList>

namespace teskar::test {

/// A sheet as a user would type it, a row to a line with "|" between the cells. What reads as a number becomes a
/// number cell, unless it begins with an apostrophe.
inline NewSheet typed_sheet(const QString& table, const QString& name = "清单")
{
    NewSheet sheet{.name = name};
    for (const QString& line : table.split('\n')) {
        SheetRow& row = sheet.rows.emplace_back();
        for (const QString& cell : line.split('|')) {
            const std::optional<double> number = read_double(cell);
            row.push_back(number ? Value(*number) : Value(cell.mid(cell.startsWith('\'') ? 1 : 0)));
        }
    }
    return sheet;
}

} // namespace teskar::test
