/*
 * Picks the format by the file name and builds all the bytes before replace_file runs, so refused
 * sheets leave the file untouched.
 */
#include "sheets/workbook_writer.h"

#include "base/files.h"

namespace teskar {

void write_workbook(const QString& path, const std::vector<NewSheet>& sheets)
{
    replace_file(path, path.endsWith(".xlsx", Qt::CaseInsensitive) ? xlsx_bytes(sheets) : xls_bytes(sheets));
}

} // namespace teskar
