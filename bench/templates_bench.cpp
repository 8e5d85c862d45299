/*
 * Times the import of the big xlsx list through the mapping dialog. The main window opens the
 * dialog, the file is chosen and the mapping made by clicks outside the loop, and only the final
 * import is timed.
 */
#include "bench_window.h"
#include "codes/catalogue.h"
#include "frame/benchmark.h"
#include "frame/big_list.h"
#include "templates/ui/reference_data_dialog.h"

namespace teskar::test {
namespace {

Ui_ReferenceDataDlg& mapping_form()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Zdy_ReferenceDataDlg*>(widget))
            return dialog->ui();
    throw Error("The mapping dialog has not opened.");
}

/// From the click on 开始导入 to the success box.
void import_big_xlsx_through_mapping(benchmark::State& state)
{
    set_goal(state, 4, yardstick());
    BenchWindow window;
    window.folder.put(catalogue_file_name, big_catalogue_xml());
    rebuild_catalogue(window.folder);
    window.start();
    // The empty list means that opening the dialog must not show a message box.
    window.run(window.ui().read_zdy_data_pushButton, {});

    const Ui_ReferenceDataDlg& form = mapping_form();
    // Set before the click, since the window's event filter enters it when the file dialog
    // appears.
    window.chosen_file = big_list_xlsx();
    form.open_zdy_excel_Button->click();
    form.smart_model_pushButton->click();
    for (auto _ : state)
        window.run(form.start_import_pushButton, {"数据读入成功。"});
}
TESKAR_BENCHMARK(import_big_xlsx_through_mapping);

} // namespace
} // namespace teskar::test
