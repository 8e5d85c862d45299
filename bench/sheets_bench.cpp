/*
 * Times how fast the program's own reader gets through the big list as xls and as xlsx, against
 * Python libraries reading the same files.
 */
#include "base/error.h"
#include "frame/benchmark.h"
#include "frame/big_list.h"
#include "sheets/workbook.h"
#include "support/outside_programs.h"

namespace teskar::test {
namespace {

void time_reading(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        // The workbook is opened anew inside the loop, so opening counts as well. The 60,001 rows
        // are the captions and 60,000 lines.
        if (Workbook(path).sheet("完整模板").row_count() != 60'001)
            throw Error("Rows are missing.");
    }
}

void read_big_list(benchmark::State& state)
{
    set_goal(state, 1.0 / 8, yardstick());
    time_reading(state, big_list_xls());
}
TESKAR_BENCHMARK(read_big_list);

void read_big_list_as_xlsx(benchmark::State& state)
{
    const QString path = big_list_xlsx();
    // Walking through the rows is needed, because openpyxl parses them only on demand in read-only
    // mode.
    static const double openpyxl = seconds_of([&] {
        run_python("import sys, openpyxl\n"
                   "for row in openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0].values: pass",
                   {path});
    });
    set_goal(state, 1.0 / 10, {"openpyxl, read-only", openpyxl});
    time_reading(state, path);
}
TESKAR_BENCHMARK(read_big_list_as_xlsx);

} // namespace
} // namespace teskar::test
