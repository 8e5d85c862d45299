#pragma once

#include "base/program_folder.h"
#include "support/outside_programs.h"

namespace teskar::test {

/// The path of a workbook from an outside writer, whose first sheet holds the rows of a Python list.
inline QString typed_workbook(const ProgramFolder& folder, const QString& rows)
{
    const QString path = folder.path("typed.xls");
    run_python(R"(
import ast, sys, xlwt
book = xlwt.Workbook()
sheet = book.add_sheet('any')
for r, row in enumerate(ast.literal_eval(sys.stdin.buffer.read().decode())):
    for c, value in enumerate(row):
        sheet.write(r, c, value)
book.save(sys.argv[1]))",
               {path}, rows.toUtf8());
    return path;
}

} // namespace teskar::test
