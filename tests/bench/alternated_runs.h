#pragma once
// What the benchmarks that alternate a program and its yardstick share: the run count from the
// command line and the median of each series.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace quelvar::bench {

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// `--runs N`, else `fallback`.
inline int runs_from(int argc, char** argv, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--runs") return std::max(1, std::atoi(argv[i + 1]));
    }
    return fallback;
}

}  // namespace quelvar::bench
