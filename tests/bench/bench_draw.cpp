// One full draw over a synthetic content list of 1,000 to 10,000 rows (cars, track layouts and
// weathers in proportion, flags on some of them) with the run's cooldown histories filled, the
// list's index built beforehand as the program builds it at load.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "config/constants.h"
#include "core/values.h"
#include "services/selection/draw.h"
#include "services/selection/pool_index.h"
#include "services/selection/weather_classes.h"

namespace selection = quelvar::selection;
using nlohmann::ordered_json;

namespace {

struct List {
    ordered_json pool = {
        {"car", ordered_json::array()}, {"track", ordered_json::array()}, {"weather", ordered_json::array()}};
    std::vector<std::string> track_history;
    std::vector<std::string> car_history;
};

// Of every 100 rows: 70 cars, 28 layouts (14 tracks of two), 2 weathers.
List make_list(std::size_t rows) {
    List list;
    const char* types[] = {"15", "16", "7", "3", "12", "20"};
    for (std::size_t i = 0; i < rows; ++i) {
        const std::size_t slot = i % 100;
        const std::string n = std::to_string(i);
        if (slot < 70) {
            list.pool["car"].push_back({{"Type", "car"},
                                        {"ID", "car_" + n},
                                        {"Name", "Car " + n},
                                        {"Author", "Mod"},
                                        {"verdict", i % 9 == 0 ? "very_hard" : "normal"},
                                        {"no_night", i % 11 == 0 ? "TRUE" : ""},
                                        {"no_rain", i % 13 == 0 ? "TRUE" : ""}});
        } else if (slot < 98) {
            const std::string track = "track_" + std::to_string(i / 2);
            list.pool["track"].push_back({{"Type", "track"},
                                          {"ID", track},
                                          {"ID_layout", "l" + std::to_string(i % 2)},
                                          {"Name", track},
                                          {"Author", "Mod"},
                                          {"pitboxes", "24"},
                                          {"narrow", i % 7 == 0 ? "TRUE" : "FALSE"},
                                          {"no_snow", i % 5 == 0 ? "TRUE" : ""}});
        } else {
            list.pool["weather"].push_back({{"Type", "weather"},
                                            {"ID", "w_" + n},
                                            {"Name", "Weather " + n},
                                            {"Author", "Kunos"},
                                            {"Weather_Type", types[i % 6]}});
        }
    }
    for (int k = 0; k < 5; ++k) {
        list.track_history.push_back("track_" + std::to_string(35 + k * 50));
        list.car_history.push_back("car_" + std::to_string(k * 100));
    }
    return list;
}

void BM_Draw(benchmark::State& state) {
    const List list = make_list(static_cast<std::size_t>(state.range(0)));
    const ordered_json rules = ordered_json::object();
    const ordered_json no_table = ordered_json::object();
    const selection::WeatherTypeSet rain = {"7", "3"}, snow = {"12"}, summer = {"7"}, autumn = {"3"}, dry = {"20"};
    // Built once, as the program builds it when a list is loaded.
    const selection::PoolIndex index = selection::build_pool_index(list.pool);
    selection::DrawRequest request;
    request.pool = &list.pool;
    request.index = &index;
    request.dlc_labels = quelvar::config::DLC_LABELS;
    request.content_rules = &rules;
    request.classify_weather = [&](const ordered_json& row) {
        return selection::classify_weather(row, {}, no_table, no_table, &rain, &snow, &summer, &autumn, &dry);
    };
    request.required_pitboxes = 16;
    request.exclude_track_ids = list.track_history;
    request.exclude_car_ids = list.car_history;
    auto rng = quelvar::values::Mt19937::from_text_key("bench");
    std::size_t refused = 0;
    for (auto _ : state) {
        const auto outcome = selection::draw_selection(request, rng);
        if (!outcome.selection) ++refused;
        request.exclude_previous = outcome.selection.value_or(ordered_json::object());
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["refused"] = static_cast<double>(refused);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Draw)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();
// A fixed number of draws, and the list alone, for timing as whole processes: the difference of
// the two divided by 200 is the time of one draw.
BENCHMARK(BM_Draw)->Name("BM_Draw200")->Arg(10000)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_ListOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(make_list(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ListOnly)->Arg(10000)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
