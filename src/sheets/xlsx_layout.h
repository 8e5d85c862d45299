#pragma once

#include "sheets/zip_archive.h"

namespace teskar {

/// Which entries of an .xlsx archive hold what, as its relationships tell. An entry that it lacks has an empty name.
struct XlsxLayout {
    QStringList sheet_names;
    QStringList sheet_entries; ///< in the order of `sheet_names`
    QString workbook_relationships;
    QString shared_strings;
    QString calculation_chain;
};

/// Throws Error if the archive is no workbook.
XlsxLayout read_xlsx_layout(const ZipArchive& archive);

} // namespace teskar
