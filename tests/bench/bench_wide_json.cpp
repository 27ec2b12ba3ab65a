// Parsing one JSON object of 1,000 to 1,000,000 members ({"k0": 0, "k1": 1, ...}, about 11 bytes
// a member at 10^5), the shape a hostile settings or leaderboard file takes. The reported
// complexity should stay near n log n; a member look-up that scans the object makes it n^2.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/values.h"

namespace values = quelvar::values;

namespace {

std::string wide_object(std::int64_t members) {
    std::string text = "{";
    for (std::int64_t i = 0; i < members; ++i) {
        if (i) text += ',';
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

void BM_WideObjectParse(benchmark::State& state) {
    const std::string text = wide_object(state.range(0));
    for (auto _ : state) {
        auto parsed = values::parse_json_text(text, values::Bom::Reject);
        if (!parsed || parsed->size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the wide object did not parse whole");
            break;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_WideObjectParse)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
