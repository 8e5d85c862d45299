/*
 * Times three goods-code commands of the main window on a library of 50,000 goods. The benchmarks
 * fill the scratch folder first, then hand the window, not yet started, to a shared routine that
 * sets the goal, starts it, clicks the button in the timed loop and checks the rows in the
 * database. The loop runs once per call, so the command meets the rows as they were prepared.
 */
#include "base/text.h"
#include "bench_window.h"
#include "codes/catalogue.h"
#include "codes/goods_workbook.h"
#include "frame/benchmark.h"
#include "frame/big_list.h"

namespace teskar::test {
namespace {

constexpr int library_size = 50'000;

enum class Codes { none, cut_short };

/// The big catalogue, and a library in which no row is as the repair pass would leave it.
void put_big_library(const ScratchFolder& folder, Codes codes)
{
    folder.put(catalogue_file_name, big_catalogue_xml());
    rebuild_catalogue(folder);
    std::vector<Goods> goods;
    for (int index = 0; index < library_size; ++index) {
        // Leaves 18 of the 19 digits. Codes repeat after 4,200 rows: index 4,200 gets the code of
        // index 0 again.
        const QString code = big_catalogue_code(index % big_catalogue_codes).chopped(1);
        goods.push_back({.spmc = fill("第{}号商品", index),
                         .slv = "0.13",
                         .ggxh = "500ml",
                         .jldw = "瓶",
                         .dj = "12.5",
                         .spbm = codes == Codes::cut_short ? code : QString()});
    }
    Database db = folder.open();
    replace_goods(db, goods);
}

// The button comes as a member pointer because the form exists only once `start` has run.
void time_command(benchmark::State& state, BenchWindow& window, QPushButton* Ui_MainWindow::*button,
                  const QString& report)
{
    set_goal(state, 2, yardstick());
    window.start(Page::goods_codes);
    for (auto _ : state)
        window.run(window.ui().*button, {report});
    // Checked outside the loop, so the count is not timed. A code still empty or 18 digits long,
    // or a missing short name, makes the total fall below 50,000.
    if (window.folder.open().count("SELECT COUNT(*) FROM spbm WHERE length(spbm) = 19 AND spbmjc != ''") !=
        library_size)
        throw Error("Some goods have no code.");
}

void repair_50000_goods(benchmark::State& state)
{
    BenchWindow window;
    put_big_library(window.folder, Codes::cut_short);
    time_command(state, window, &Ui_MainWindow::pushButton_20, "商品编码检查修复完成。");
}
TESKAR_BENCHMARK(repair_50000_goods);

void set_the_code_of_50000_goods(benchmark::State& state)
{
    BenchWindow window;
    put_big_library(window.folder, Codes::none);
    // Index 4,199 gives 4199 / 70 + 1 = 60 and 4199 % 70 + 1 = 70, so the code is
    // 1090160700000000000.
    window.typed_text = big_catalogue_code(big_catalogue_codes - 1);
    time_command(state, window, &Ui_MainWindow::pushButton_29, "批量设置空白行商品编码，完成。");
}
TESKAR_BENCHMARK(set_the_code_of_50000_goods);

void import_50000_goods(benchmark::State& state)
{
    BenchWindow window;
    put_big_library(window.folder, Codes::cut_short);
    window.chosen_file = window.folder.path("商品.xls");
    Database db = window.folder.open();
    write_goods_workbook(db, window.chosen_file);
    // Runs after the workbook is written, so the file keeps its codes while the library loses them
    // and the import has to bring them back.
    db.run("UPDATE spbm SET spbm = ''");
    time_command(state, window, &Ui_MainWindow::pushButton_24, "导入Excel成功，已去除重复项。");
}
TESKAR_BENCHMARK(import_50000_goods);

} // namespace
} // namespace teskar::test
