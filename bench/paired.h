#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// Times ours and the floor in the same loop, in turns of `turn` runs each, in
// swapped order every other iteration, and reports the median run of each as
// a counter (microseconds): both see the same machine at the same moment, and
// a run that was preempted moves a median far less than a mean. Turns of
// several runs keep each job's data warm in the caches, as it would be if it
// ran alone, instead of each job running in the other's wake.
//
// Each job does one run and returns the seconds to count, so that it can
// leave work outside the timed part; it calls state.SkipWithError on failure.
class Paired {
public:
    using Clock = std::chrono::steady_clock;

    // Seconds that f() takes.
    template <typename F> static double seconds(F &&f)
    {
        const auto start = Clock::now();
        f();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    template <typename Ours, typename Floor>
    static void run(benchmark::State &state, Ours &&ours, Floor &&floor, int turn = 1)
    {
        std::vector<double> a;
        std::vector<double> b;
        auto runs = [&](auto &job, std::vector<double> &into) {
            for (int i = 0; i < turn && !state.error_occurred(); ++i)
                into.push_back(job());
        };
        bool swapped = false;
        for (auto _ : state) {
            if (swapped) {
                runs(floor, b);
                runs(ours, a);
            } else {
                runs(ours, a);
                runs(floor, b);
            }
            swapped = !swapped;
            if (state.error_occurred())
                return;
        }
        state.counters["ours_us"] = median(a) * 1e6;
        state.counters["floor_us"] = median(b) * 1e6;
    }

    static double median(std::vector<double> &v)
    {
        if (v.empty())
            return 0;
        const auto middle = v.begin() + std::ptrdiff_t(v.size() / 2);
        std::nth_element(v.begin(), middle, v.end());
        return *middle;
    }
};
