#include "base/error.h"
#include "base/gbk.h"
#include "batch/run_batch.h"
#include "frame/benchmark.h"
#include "support/fake_clock.h"
#include "support/invoicing_software.h"
#include "support/scratch_folder.h"

#include <QElapsedTimer>

namespace teskar::test {
namespace {

using namespace std::chrono_literals;

constexpr int requests = 50;

/// What one request costs a batch whose software answers it at its first look, in the form given: the seconds that
/// the batch waits, by its clock, and the time that the work itself takes.
struct Cost {
    double waited = 0;
    double worked = 0;
};

Cost cost_per_request(InvoicingSoftware::Form form, bool ends_last_line)
{
    const ScratchFolder folder;
    for (int request = 1; request <= requests; ++request)
        folder.put(QString("单张发票导入/%1.xml").arg(request, 3, 10, QChar('0')), encode_gbk("<Kp></Kp>"));
    InvoicingSoftware software(folder);
    software.form = form;
    software.ends_last_line = ends_last_line;
    FakeClock clock;
    // The software looks at the import folder once a second.
    clock.on_pause = [&](std::chrono::milliseconds duration) {
        for (auto second = 0s; second < duration; second += 1s)
            software.issue_waiting();
    };
    struct Quiet final : MessageSink {
        void send(const WorkerMessage&) override {}
        bool stop_requested() const override { return false; }
    } sink;
    QElapsedTimer timer;
    timer.start();
    const QString closing = run_batch(folder, clock, sink).closing.text;
    const double worked = double(timer.nsecsElapsed()) / 1e9;
    if (closing != "全部xml文件已经导入完成，请检查。" || software.issued.size() != requests)
        throw Error("The batch ended with " + closing);
    return {double(clock.paused().count()) / 1000 / requests, worked / requests};
}

/// Measured once for all rows.
const Cost& xml()
{
    static const Cost cost = cost_per_request(InvoicingSoftware::Form::xml, true);
    return cost;
}

void xml_result_per_request(benchmark::State& state)
{
    set_goal(state, 1.1, {"a look of the software", 1});
    for (auto _ : state)
        set_figure(state, xml().waited + xml().worked);
}
TESKAR_BENCHMARK(xml_result_per_request);

void text_result_per_request(benchmark::State& state)
{
    const Cost text = cost_per_request(InvoicingSoftware::Form::text, true);
    set_goal(state, 1.1, {"an XML result, per request", xml().waited + xml().worked});
    for (auto _ : state)
        set_figure(state, text.waited + text.worked);
}
TESKAR_BENCHMARK(text_result_per_request);

void text_without_last_line_end_per_request(benchmark::State& state)
{
    const Cost text = cost_per_request(InvoicingSoftware::Form::text, false);
    // As XML: each request is issued, and a success line counts at once.
    set_goal(state, 1.1, {"an XML result, per request", xml().waited + xml().worked});
    for (auto _ : state)
        set_figure(state, text.waited + text.worked);
}
TESKAR_BENCHMARK(text_without_last_line_end_per_request);

void work_per_request_without_last_line_end(benchmark::State& state)
{
    const Cost text = cost_per_request(InvoicingSoftware::Form::text, false);
    set_goal(state, 0.1, yardstick());
    for (auto _ : state)
        set_figure(state, text.worked);
}
TESKAR_BENCHMARK(work_per_request_without_last_line_end);

} // namespace
} // namespace teskar::test
