/*
 * Times the import of the big list in the main window, how that time grows with the length of the
 * list, and a change of setting while the list is loaded. A window is built on a prepared folder
 * outside the timed part, and what is timed is the click or the change alone.
 */
#include "base/files.h"
#include "bench_window.h"
#include "codes/catalogue.h"
#include "frame/benchmark.h"
#include "frame/big_list.h"

namespace teskar::test {
namespace {

/// The main window in a program folder that has the big catalogue loaded and a list waiting in its full template.
class WindowWithList final : public BenchWindow {
public:
    // The folder must be complete before `start`, which opens the window on it.
    explicit WindowWithList(const QByteArray& list)
    {
        folder.put(full_template_name, list);
        folder.put(catalogue_file_name, big_catalogue_xml());
        rebuild_catalogue(folder);
        start();
    }

    /// From the click to the success box.
    void import() { run(ui().read_data_pushButton, {"数据读入成功。"}); }
};

void time_import(benchmark::State& state)
{
    WindowWithList window(read_bytes(big_list_xls()));
    for (auto _ : state)
        window.import();
}

void import_big_list(benchmark::State& state)
{
    set_goal(state, 3, yardstick());
    set_memory_goal(state, 400);
    time_import(state);
}
TESKAR_BENCHMARK(import_big_list);

void import_ten_times_the_lines(benchmark::State& state)
{
    // Measured once for all repetitions, as the best of three imports into the same window. Ten
    // times the lines may take 12 times as long: growth in proportion gives about 10, growth with
    // the square about 100.
    static const double tenth = [] {
        WindowWithList window(xls_bytes(big_list(big_list_documents / 10)));
        return seconds_of([&] { window.import(); }, 3);
    }();
    set_goal(state, 12, {"importing a tenth of the list", tenth});
    time_import(state);
}
TESKAR_BENCHMARK(import_ten_times_the_lines);

void change_setting_with_big_list(benchmark::State& state)
{
    set_goal(state, 1.0 / 10, yardstick());
    WindowWithList window(read_bytes(big_list_xls()));
    window.import();
    for (auto _ : state) {
        // The events are processed inside the loop so that work the change has queued counts too.
        window.ui().kprj_comboBox->setCurrentText("百望");
        QApplication::processEvents();
    }
}
TESKAR_BENCHMARK(change_setting_with_big_list);

} // namespace
} // namespace teskar::test
