/*
 * Times the import and deletion of customers in the main window, and the parser for pasted
 * customer text on its own. The window benchmarks prepare a workbook or the database before the
 * window starts, click the button in the timed loop, and afterwards compare the row count of the
 * view with the number that must remain.
 */
#include "base/text.h"
#include "bench_window.h"
#include "customers/customer_library.h"
#include "customers/customer_workbook.h"
#include "customers/paste_parser.h"
#include "frame/benchmark.h"
#include "frame/big_list.h"

namespace teskar::test {
namespace {

constexpr int library_size = 50'000;

// Names and tax numbers differ for each index, so removing duplicates on import must still leave
// 50,000 rows.
std::vector<Customer> big_library()
{
    std::vector<Customer> customers;
    for (int index = 0; index < library_size; ++index) {
        customers.push_back({fill("北京第{}号科技有限公司", index), sample_tax_number(index),
                             fill("北京市海淀区中关村大街{}号 010-62345678", index),
                             fill("中国工商银行北京海淀支行 02000496092001{}", index)});
    }
    return customers;
}

void expect_rows(BenchWindow& window, int count)
{
    if (window.ui().khbm_tableView->model()->rowCount() != count)
        throw Error("The view has the wrong number of customers.");
}

void import_50000_customers(benchmark::State& state)
{
    set_goal(state, 1, yardstick());
    BenchWindow window;
    window.chosen_file = window.folder.path("客户.xls");
    write_customer_workbook(window.chosen_file, big_library());
    window.start(Page::customers);
    for (auto _ : state)
        window.run(window.ui().pushButton_11, {"导入Excel成功，已去除重复项。\n如有重复，则替换。"});
    expect_rows(window, library_size);
}
TESKAR_BENCHMARK(import_50000_customers);

void delete_10000_of_50000_customers(benchmark::State& state)
{
    set_goal(state, 1, yardstick());
    BenchWindow window;
    Database db = window.folder.open();
    store_customers(db, big_library());
    window.start(Page::customers);
    QTableView& view = *window.ui().khbm_tableView;
    // Rows 0 to 9,999 inclusive make 10,000. The range covers column 0 alone; the `Rows` flag
    // widens it to whole rows. The confirmation box names the customer of row 0 and the count, so
    // a different selection or order fails the run.
    view.selectionModel()->select(QItemSelection(view.model()->index(0, 0), view.model()->index(9'999, 0)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (auto _ : state)
        window.run(window.ui().pushButton_14, {"确定要删除：北京第0号科技有限公司等，共10000行?", "删除已完成。"});
    expect_rows(window, library_size - 10'000);
}
TESKAR_BENCHMARK(delete_10000_of_50000_customers);

/// Labels without end and no tax number, and a tab that earns each pattern a second try.
void parse_a_hostile_paste(benchmark::State& state)
{
    set_goal(state, 1, yardstick());
    // Four characters, then four times a label of 3 and a run of 60: 4 + 4 * 63 = 256 characters.
    const QString pasted = "甲::\t" + ("名称：" + QString("甲").repeated(60)).repeated(4);
    // The handler ignores its message, so a paste that the parser refuses still counts by its
    // time.
    for (auto _ : state)
        guarded(
            "{}", [&] { parse_pasted_customer(pasted); }, [](const QString&) {});
}
TESKAR_BENCHMARK(parse_a_hostile_paste);

} // namespace
} // namespace teskar::test
