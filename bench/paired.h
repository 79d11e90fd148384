#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// Times ours and the floor in the same loop, one after the other, in swapped
// order every other iteration, and reports the median of each as a counter
// (microseconds): both see the same machine at the same moment, and a run
// that was preempted moves a median far less than a mean.
//
// Each job does one run and returns the seconds to count, so that it can
// leave work outside the timed part; it calls state.SkipWithError on failure.
class Paired {
public:
    using Clock = std::chrono::steady_clock;

    // Seconds that f() takes.
    template <typename F>
    static double seconds(F &&f)
    {
        const auto start = Clock::now();
        f();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    template <typename Ours, typename Floor>
    static void run(benchmark::State &state, Ours &&ours, Floor &&floor)
    {
        std::vector<double> a;
        std::vector<double> b;
        bool swapped = false;
        for (auto _ : state) {
            if (swapped) {
                b.push_back(floor());
                a.push_back(ours());
            } else {
                a.push_back(ours());
                b.push_back(floor());
            }
            swapped = !swapped;
            if (state.error_occurred())
                return;
        }
        state.counters["ours_us"] = median(a) * 1e6;
        state.counters["floor_us"] = median(b) * 1e6;
    }

private:
    static double median(std::vector<double> &v)
    {
        if (v.empty())
            return 0;
        const auto middle = v.begin() + std::ptrdiff_t(v.size() / 2);
        std::nth_element(v.begin(), middle, v.end());
        return *middle;
    }
};
