#pragma once
// What the benchmarks that alternate a program and its yardstick share: the run count from the
// command line and the median of each series.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace quelvar::bench {

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The median of the ratios `over[i] / under[i]`, each of two figures taken in the same round (in
// one process, or in two processes run back to back): what changes from one round to the next
// falls on both figures of a ratio alike, and a round that came out odd is outvoted.
inline double median_ratio(const std::vector<double>& over, const std::vector<double>& under) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < over.size() && i < under.size(); ++i)
        if (under[i] > 0) ratios.push_back(over[i] / under[i]);
    return median(std::move(ratios));
}

// `--runs N`, else `fallback`.
inline int runs_from(int argc, char** argv, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--runs") return std::max(1, std::atoi(argv[i + 1]));
    }
    return fallback;
}

}  // namespace quelvar::bench
