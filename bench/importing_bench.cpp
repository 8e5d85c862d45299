#include "base/files.h"
#include "codes/catalogue.h"
#include "frame/benchmark.h"
#include "frame/big_list.h"
#include "support/scratch_folder.h"
#include "window/falmo_qt.h"

#include <QMessageBox>
#include <QSqlDatabase>
#include <QTimer>

namespace teskar::test {
namespace {

/// The main window in a program folder that has the big catalogue loaded and a list waiting in its full template.
class WindowWithList final : private QObject {
public:
    explicit WindowWithList(const QByteArray& list)
    {
        folder_.put(full_template_name, list);
        folder_.put(catalogue_file_name, big_catalogue_xml());
        folder_.put("组件/qt_zh_CN.qm", {});
        rebuild_catalogue(folder_);
        QSqlDatabase connection = QSqlDatabase::addDatabase("QSQLITE");
        connection.setDatabaseName(folder_.database());
        connection.open();
        window_.emplace(folder_, Installation{.cipher_key = "0123456789abcdef"}, clock_);
        window_->show();
        qApp->installEventFilter(this);
    }

    ~WindowWithList() override
    {
        window_.reset();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }

    Ui_MainWindow& ui() { return window_->ui(); }

    /// From the click to the success box.
    void import()
    {
        boxes_.clear();
        ui().read_data_pushButton->click();
        while (window_->jobs().busy())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (boxes_ != QStringList{"数据读入成功。"})
            throw Error(boxes_.join('\n'));
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* box = event->type() == QEvent::Show ? qobject_cast<QMessageBox*>(watched) : nullptr) {
            boxes_ << box->text();
            QTimer::singleShot(0, box, &QMessageBox::accept);
        }
        return false;
    }

    ScratchFolder folder_;
    SystemClock clock_;
    std::optional<FalmoQt> window_;
    QStringList boxes_;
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
        window.ui().kprj_comboBox->setCurrentText("百望");
        QApplication::processEvents();
    }
}
TESKAR_BENCHMARK(change_setting_with_big_list);

} // namespace
} // namespace teskar::test
