// How long building the custom content list takes over a large synthetic install, next to the
// time it takes merely to list the same folders and read the same files once, and how it grows
// from 1,000 to 10,000 cars. The install's layouts carry real AI lines, so the build reads and
// analyses each of them.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "fixtures/game_folder.h"
#include "fixtures/temp_dir.h"
#include "plain_io.h"
#include "services/whitelist/list_build.h"

namespace fs = std::filesystem;
namespace whitelist = quelvar::whitelist;
using nlohmann::ordered_json;

namespace {

using quelvar::bench::env_count;
using quelvar::bench::plain_list;
using quelvar::bench::plain_read;

// Where the install lives: a fresh temporary folder, or with QUELVAR_BENCH_DIR set a folder that
// is kept between runs, so that one build can be timed as a whole process against the floor.
struct Install {
    std::unique_ptr<quelvar::testing::TempDir> temp;
    fs::path dir;
    std::unique_ptr<quelvar::testing::GameFolder> game;
    std::size_t rows = 0;

    explicit Install(std::size_t cars) {
        const char* kept = std::getenv("QUELVAR_BENCH_DIR");
        if (kept != nullptr && *kept != '\0') {
            dir = fs::path(kept) / ("cars_" + std::to_string(cars));
        } else {
            temp = std::make_unique<quelvar::testing::TempDir>();
            dir = temp->path();
        }
        const fs::path complete = dir / "complete";
        const bool reuse = fs::exists(complete);
        if (!reuse) fs::remove_all(dir / "ac");
        game = std::make_unique<quelvar::testing::GameFolder>(dir / "ac");
        const std::size_t tracks = env_count("QUELVAR_BENCH_TRACKS", 300);
        rows = cars + tracks * 2 + 3;
        if (!reuse) {
            std::ignore = quelvar::testing::build_large_install(*game, cars, tracks, 2);
            quelvar::testing::write_file(complete, std::to_string(rows));
        }
    }
};

// One install per car count for the whole run, written on first use.
const Install& install(std::size_t cars) {
    static std::map<std::size_t, std::unique_ptr<Install>> installs;
    auto& slot = installs[cars];
    if (!slot) slot = std::make_unique<Install>(cars);
    return *slot;
}

// The floor: list the three content folders and every item folder, read each car's UI file,
// each layout's UI file and AI line, each track's surfaces.ini where the install keeps it in
// data/, each weather's weather.ini, and write a list of the same size once. One thread.
void BM_PlainReadOfTheSameFiles(benchmark::State& state) {
    const auto& in = install(static_cast<std::size_t>(state.range(0)));
    const std::string cars = in.game->cars().string();
    const std::string tracks = in.game->tracks().string();
    const std::string weather = in.game->weather().string();
    const fs::path out = in.dir / "floor.csv";
    for (auto _ : state) {
        std::size_t total = 0;
        plain_list(cars, [&](std::string_view name, bool) {
            const std::string car = cars + "/" + std::string(name);
            plain_list(car, [](std::string_view, bool) { return false; });
            total += plain_read(car + "/ui/ui_car.json");
            return false;
        });
        plain_list(tracks, [&](std::string_view name, bool) {
            const std::string track = tracks + "/" + std::string(name);
            plain_list(track, [](std::string_view, bool) { return false; });
            total += plain_read(track + "/data/surfaces.ini");
            plain_list(track + "/ui", [&](std::string_view layout, bool) {
                total += plain_read(track + "/ui/" + std::string(layout) + "/ui_track.json");
                total += plain_read(track + "/" + std::string(layout) + "/ai/fast_lane.ai");
                return false;
            });
            return false;
        });
        plain_list(weather, [&](std::string_view name, bool) {
            total += plain_read(weather + "/" + std::string(name) + "/weather.ini");
            return false;
        });
        const std::string list(in.rows * 120, 'x');
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            total += static_cast<std::size_t>(::write(fd, list.data(), list.size()));
            ::fsync(fd);
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = static_cast<double>(in.rows);
}
BENCHMARK(BM_PlainReadOfTheSameFiles)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CustomListBuild(benchmark::State& state) {
    const auto& in = install(static_cast<std::size_t>(state.range(0)));
    const ordered_json overrides = ordered_json::object();
    const ordered_json rules = ordered_json::object();
    whitelist::ListBuildRequest request;
    request.ac_path = in.game->root();
    request.target_csv_path = in.dir / "custom_whitelist.csv";
    request.content_rules = &rules;
    request.track_limits_overrides = &overrides;
    std::size_t rows = 0;
    std::size_t excluded = 0;
    for (auto _ : state) {
        const auto result = whitelist::scan_and_merge_whitelist(request);
        rows = result.count;
        excluded = result.filter_logs.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["excluded"] = static_cast<double>(excluded);
}
BENCHMARK(BM_CustomListBuild)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
