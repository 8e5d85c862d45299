#pragma once

#include <QString>

#include <benchmark/benchmark.h>

#include <functional>

// A benchmark is a function in teskar::test that sets up, states its goal, and does the timed work in the loop. It is
// called three times and its best time counts. A QApplication exists, without a display. To fail, throw.
//
//     void read_big_list(benchmark::State& state)
//     {
//         const QString path = big_list_xls();
//         set_goal(state, 1.0 / 8, yardstick());
//         for (auto _ : state)
//             Workbook(path).sheet(0);
//     }
//     TESKAR_BENCHMARK(read_big_list);

#define TESKAR_BENCHMARK(function)                                                                                     \
    BENCHMARK_CAPTURE(run_benchmark, , function)->Name(#function)->Iterations(1)->Repetitions(3)

namespace teskar::test {

/// A time to compare with, taken on the same machine in the same run.
struct Yardstick {
    QString name;
    double seconds = 0;
};

/// The time that Python's xlrd takes merely to open the big list. Measured once.
Yardstick yardstick();

/// The best time of `runs` calls, in seconds, for a yardstick of one's own.
double seconds_of(const std::function<void()>& work, int runs = 1);

/// The figure may be at most `ratio` times the yardstick.
void set_goal(benchmark::State& state, double ratio, const Yardstick& yardstick);

/// Reports this time, such as the longest stall of the window, in place of the loop's.
void set_figure(benchmark::State& state, double seconds);

/// Adds a row for the most memory that the process holds during the benchmark, its set-up included.
void set_memory_goal(benchmark::State& state, int mebibytes);

void run_benchmark(benchmark::State& state, void (*function)(benchmark::State&));

} // namespace teskar::test
