#include "base/gbk.h"
#include "bench_window.h"
#include "frame/benchmark.h"
#include "support/fake_clock.h"
#include "support/invoice_request.h"
#include "support/invoicing_software.h"
#include "support/pdf_services.h"

#include <QElapsedTimer>
#include <QTimer>

namespace teskar::test {
namespace {

struct Timing {
    double seconds = 0;
    double longest_stall = 0;
};

void issue(const ScratchFolder& folder, int count)
{
    Database db = folder.open();
    Transaction transaction(db);
    for (int djh = 1; djh <= count; ++djh) {
        const InvoiceRequest request{.djh = QString::number(djh)};
        request.add_row(db);
        folder.put("导入文件/" + request.file_name(), encode_gbk(request.xml()));
    }
    transaction.commit();
    InvoicingSoftware(folder).issue_waiting();
}

/// Presses 自动下载+发邮件 in the real window with this many results waiting. Pauses take no time.
Timing download(int count)
{
    BenchWindow window;
    issue(window.folder, count);
    const PdfServices services(window.installation);
    window.clock = std::make_unique<FakeClock>();
    window.start(Page::invoices);
    Ui_MainWindow& ui = window.ui();
    // No buyer has an address, so the mailbox only has to look filled in.
    for (QLineEdit* field :
         {ui.lineEdit_13, ui.lineEdit_11, ui.lineEdit_9, ui.lineEdit_4, ui.lineEdit_5, ui.lineEdit_6})
        field->setText("x");
    QApplication::processEvents();

    Timing timing;
    QElapsedTimer since_tick;
    QTimer ticks;
    ticks.callOnTimeout([&] { timing.longest_stall = std::max(timing.longest_stall, since_tick.restart() / 1000.0); });
    ticks.start(5);
    since_tick.start();
    timing.seconds = seconds_of([&] { window.run(ui.pushButton_37, {"下载最近pdf和发送邮件已完成。"}); });
    if (window.folder.names("电子发票文件改名").size() != count)
        throw Error("PDFs are missing.");
    return timing;
}

/// Run once for all repetitions and both figures: every invoice waits for the disk, so it takes about a minute.
Timing ten_thousand()
{
    static const Timing timing = download(10'000);
    return timing;
}

void download_10000_invoices(benchmark::State& state)
{
    static const double thousand = download(1'000).seconds;
    set_goal(state, 12, {"1,000 invoices", thousand});
    for (auto _ : state)
        set_figure(state, ten_thousand().seconds);
}
TESKAR_BENCHMARK(download_10000_invoices);

void longest_stall_while_downloading(benchmark::State& state)
{
    set_goal(state, 1, {"a quarter of a second", 0.25});
    for (auto _ : state)
        set_figure(state, ten_thousand().longest_stall);
}
TESKAR_BENCHMARK(longest_stall_while_downloading);

} // namespace
} // namespace teskar::test
