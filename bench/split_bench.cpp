#include "frame/benchmark.h"
#include "invoice/calculate.h"
#include "invoice/split.h"

namespace teskar::test {
namespace {

/// One discounted line that fills about this many invoices, in the mode that searches for each quantity.
void split_into(int invoices)
{
    const Settings settings(Config{.cflj_mode = SplitMode::quantity});
    MainRow line{.sl = 285 * invoices, .hsdj = 395.50_d, .slv = 0.13_d, .zklv = 0.01_d};
    calculate({&line, 1}, settings);
    line = as_stored(line);
    benchmark::DoNotOptimize(chaifen({&line, 1}, SplitRules(settings)));
}

void split_into_100000_pieces(benchmark::State& state)
{
    // One run only: a second would find its memory warm, which the long split never does.
    set_goal(state, 12, {"10,000 pieces", seconds_of([] { split_into(10'000); })});
    for (auto _ : state)
        split_into(100'000);
}
TESKAR_BENCHMARK(split_into_100000_pieces);

} // namespace
} // namespace teskar::test
