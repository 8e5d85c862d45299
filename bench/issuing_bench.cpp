#include "app/startup.h"
#include "base/gbk.h"
#include "frame/benchmark.h"
#include "support/fake_clock.h"
#include "support/invoice_request.h"
#include "support/invoicing_software.h"
#include "support/pdf_services.h"
#include "window/falmo_qt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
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
    const ScratchFolder folder;
    issue(folder, count);
    Installation installation{.cipher_key = "0123456789abcdef"};
    const PdfServices services(installation);
    const FakeClock clock;

    QTimer user;
    user.callOnTimeout([] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    user.start(5);
    if (const auto error = open_default_connection(folder))
        throw Error(*error);
    FalmoQt window(folder, installation, clock);
    window.show();
    window.show_page(Page::invoices);
    window.ui().lineEdit_13->setText("shop");
    window.ui().lineEdit_11->setText("abc123");
    QApplication::processEvents();

    Timing timing;
    QElapsedTimer since_tick;
    since_tick.start();
    user.callOnTimeout([&] { timing.longest_stall = std::max(timing.longest_stall, since_tick.restart() / 1000.0); });
    timing.seconds = seconds_of([&] {
        window.ui().pushButton_37->click();
        while (window.jobs().busy())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    if (folder.names("电子发票文件改名").size() != count)
        throw Error("PDFs are missing.");
    return timing;
}

void download_10000_invoices(benchmark::State& state)
{
    static const double thousand = download(1'000).seconds;
    set_goal(state, 12, {"1,000 invoices", thousand});
    for (auto _ : state)
        set_figure(state, download(10'000).seconds);
}
TESKAR_BENCHMARK(download_10000_invoices);

void longest_stall_while_downloading(benchmark::State& state)
{
    set_goal(state, 1, {"a quarter of a second", 0.25});
    for (auto _ : state)
        set_figure(state, download(10'000).longest_stall);
}
TESKAR_BENCHMARK(longest_stall_while_downloading);

} // namespace
} // namespace teskar::test
