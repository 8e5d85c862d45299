/*
 * Runs the registered benchmarks and prints a table row for each, with a second row where a memory
 * limit is set. Goals, figures and memory travel as named counters: the setters and the wrapper
 * around each benchmark write them, and the reporter reads them once the repetitions are done. It
 * keeps the best time and the highest memory, and the program exits with 1 if a row misses its
 * goal.
 */
#include "frame/benchmark.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/text.h"
#include "frame/big_list.h"
#include "support/outside_programs.h"

#include <QApplication>
#include <QElapsedTimer>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace teskar::test {
namespace {

using Run = benchmark::BenchmarkReporter::Run;

// Writing 5 to clear_refs sets the kernel's peak back to the memory now resident. Free heap pages
// go back to the system first, or what an earlier benchmark released would still count.
void reset_peak_memory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// VmHWM is the highest resident size since that reset, given in kB: 409600 yields 400.
double peak_mebibytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string word; status >> word;) {
        if (double kibibytes = 0; word == "VmHWM:" && status >> kibibytes)
            return kibibytes / 1024;
    }
    throw Error("The peak memory is unknown.");
}

double counter(const Run& run, const char* name, double otherwise = 0)
{
    return run.counters.contains(name) ? run.counters.at(name).value : otherwise;
}

QString seconds_text(double seconds)
{
    return QString::asprintf("%.3f s", seconds);
}

/// Prints the rows of the table that scripts/bench heads.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    // Returning false would keep the benchmarks from running.
    bool ReportContext(const Context&) override { return true; }

    // Receives the repetitions of one benchmark together. Mean, median and the like arrive in a
    // call of their own, which is skipped.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        if (runs.front().run_type == Run::RT_Aggregate)
            return;
        const QString name = QString::fromStdString(runs.front().run_name.function_name).replace('_', ' ');
        double figure = INFINITY, yardstick = INFINITY, memory = 0;
        for (const Run& run : runs) {
            if (run.error_occurred) {
                // NAN is not at most any goal, so a failed benchmark counts as missed and affects
                // the exit code.
                print_row(name, "failed", QString::fromStdString(run.error_message).simplified(), NAN, 0);
                return;
            }
            // Without a figure of its own, a run counts by the time of its loop, which is a single
            // iteration.
            figure = std::min(figure, counter(run, "figure", run.real_accumulated_time));
            yardstick = std::min(yardstick, counter(run, "yardstick"));
            memory = std::max(memory, counter(run, "memory"));
        }
        const Run& first = runs.front();
        // A figure of 1.5 s against a yardstick of 0.5 s gives the ratio 3. Without a yardstick
        // the divisor is 0, the ratio infinite and the goal missed.
        print_row(name, seconds_text(figure), fill("{}: {}", first.report_label.c_str(), seconds_text(yardstick)),
                  figure / yardstick, counter(first, "goal"));
        // The limit itself is the yardstick here: 300 MiB of 400 gives 0.75, against a goal of 1.
        if (const int limit = counter(first, "memory_goal"); limit > 0)
            print_row(name + ", memory", fill("{} MiB", qRound(memory)), fill("{} MiB", limit), memory / limit, 1);
    }

    bool all_met() const { return all_met_; }

private:
    void print_row(const QString& name, const QString& figure, const QString& yardstick, double ratio, double goal)
    {
        const bool met = ratio <= goal;
        all_met_ &= met;
        std::printf("| %-40s | %9s | %-36s | %6.3f | ≤ %-5.4g %-6s |\n", qUtf8Printable(name), qUtf8Printable(figure),
                    qUtf8Printable(yardstick), ratio, goal, met ? "met" : "MISSED");
        // Shows the row at once even when the output goes to a pipe, since the next benchmark may
        // take long.
        std::fflush(stdout);
    }

    bool all_met_ = true;
};

} // namespace

Yardstick yardstick()
{
    // The path is fetched when the lambda is made, so writing the file is not part of the measured
    // time.
    const auto open = [path = big_list_xls()] {
        run_python("import sys, xlrd; xlrd.open_workbook(sys.argv[1])", {path});
    };
    static const double seconds = seconds_of(open, 3);
    return {"xlrd opens the big list", seconds};
}

// Zero runs would give infinity.
double seconds_of(const std::function<void()>& work, int runs)
{
    double best = INFINITY;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

void set_goal(benchmark::State& state, double ratio, const Yardstick& yardstick)
{
    state.counters["goal"] = ratio;
    state.counters["yardstick"] = yardstick.seconds;
    state.SetLabel(qUtf8Printable(yardstick.name));
}

void set_figure(benchmark::State& state, double seconds)
{
    state.counters["figure"] = seconds;
}

void set_memory_goal(benchmark::State& state, int mebibytes)
{
    state.counters["memory_goal"] = mebibytes;
}

// The peak is reset before the set-up and read after the function returns. An exception ends in
// `SkipWithError`, which the reporter prints as a failed row.
void run_benchmark(benchmark::State& state, void (*function)(benchmark::State&))
{
    reset_peak_memory();
    const auto run = [&] {
        function(state);
        state.counters["memory"] = peak_mebibytes();
    };
    guarded("{trace}", run, [&](const QString& message) { state.SkipWithError(qUtf8Printable(message)); });
}

} // namespace teskar::test

int main(int argc, char** argv)
{
    teskar::use_utf8_file_names();
    // Qt chooses its platform when the application object is made, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    teskar::test::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.all_met() ? 0 : 1;
}
