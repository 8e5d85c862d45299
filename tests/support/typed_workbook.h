#pragma once

#include "base/program_folder.h"
#include "support/outside_programs.h"

namespace teskar::test {

/// The path of a workbook from an outside writer, whose first sheet holds the rows of a Python list. The name's
/// extension chooses the format.
inline QString typed_workbook(const ProgramFolder& folder, const QString& rows, const QString& name = "typed.xls")
{
    const QString path = folder.path(name);
    run_python(R"(
import ast, sys, openpyxl, xlwt
rows = ast.literal_eval(sys.stdin.buffer.read().decode())
if sys.argv[1].endswith('.xlsx'):
    book = openpyxl.Workbook()
    for row in rows:
        book.active.append(row)
else:
    book = xlwt.Workbook()
    sheet = book.add_sheet('any')
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            sheet.write(r, c, value)
book.save(sys.argv[1]))",
               {path}, rows.toUtf8());
    return path;
}

} // namespace teskar::test
