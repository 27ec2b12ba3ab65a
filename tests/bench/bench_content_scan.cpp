// How long the required-content scan and the UI metadata readers take over a large install,
// next to the time it takes merely to list the same folders and read the same files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/constants.h"
#include "fixtures/game_folder.h"
#include "fixtures/temp_dir.h"
#include "services/content/checks.h"
#include "services/content/metadata.h"
#include "services/content/targets.h"

namespace fs = std::filesystem;
namespace content = quelvar::content;
using content::ordered_json;

namespace {

std::size_t env_count(const char* name, std::size_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? static_cast<std::size_t>(std::strtoul(value, nullptr, 10)) : fallback;
}

// One install for the whole run, written on first use and removed at exit.
struct Install {
    quelvar::testing::TempDir dir;
    quelvar::testing::GameFolder game{dir / "ac"};
    quelvar::testing::LargeInstall large = quelvar::testing::build_large_install(
        game, env_count("QUELVAR_BENCH_CARS", 3000), env_count("QUELVAR_BENCH_TRACKS", 300), 2);
    content::ContentScanTargets targets;

    Install() {
        for (const auto& r : large.rows) {
            ordered_json row = {
                {"Type", r.type},     {"ID", r.id},
                {"Name", r.name},     {"ID_layout", r.layout},
                {"Author", r.author}, {"version", r.version.starts_with('v') ? r.version.substr(1) : r.version}};
            (r.type == "car" ? targets.cars : r.type == "track" ? targets.tracks : targets.weather).push_back(row);
        }
    }
};

const Install& install() {
    static const Install instance;
    return instance;
}

std::size_t read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size();
}

std::size_t list_folder(const fs::path& path) {
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path)) ++entries;
    return entries;
}

// The floor: list every car and track folder once and read every UI file once, as the scan
// must, with nothing decided.
void BM_PlainReadOfTheSameFiles(benchmark::State& state) {
    const auto& in = install();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& row : in.targets.cars) {
            const fs::path car = in.game.cars() / row["ID"].get<std::string>();
            total += list_folder(car) + read_whole(car / "ui" / "ui_car.json");
        }
        for (const auto& row : in.targets.tracks) {
            const fs::path track = in.game.tracks() / row["ID"].get<std::string>();
            total +=
                list_folder(track) + read_whole(track / "ui" / row["ID_layout"].get<std::string>() / "ui_track.json");
        }
        for (const auto& row : in.targets.weather) {
            total += read_whole(in.game.weather() / row["ID"].get<std::string>() / "weather.ini");
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["items"] = static_cast<double>(in.targets.cars.size() + in.targets.tracks.size());
}
BENCHMARK(BM_PlainReadOfTheSameFiles)->Unit(benchmark::kMillisecond);

void BM_RequiredContentScan(benchmark::State& state) {
    const auto& in = install();
    const content::UiVersionReader read_version = [](const fs::path& path, std::string_view file,
                                                     std::string_view fallback) {
        return content::get_ui_version(path, file, fallback);
    };
    const ordered_json no_virtual_weather = ordered_json::object();
    for (auto _ : state) {
        const auto result =
            content::scan_required_local_content(in.game.root(), in.targets.cars, in.targets.tracks, in.targets.weather,
                                                 quelvar::config::DLC_LABELS, no_virtual_weather, read_version);
        if (!result.ok) state.SkipWithError("the synthetic install should be complete");
        benchmark::DoNotOptimize(result);
    }
    state.counters["items"] = static_cast<double>(in.targets.cars.size() + in.targets.tracks.size());
}
BENCHMARK(BM_RequiredContentScan)->Unit(benchmark::kMillisecond);

// What the list builder does for every installed car and layout.
void BM_UiMetadataReaders(benchmark::State& state) {
    const auto& in = install();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& row : in.targets.cars) {
            total += content::read_car_ui_metadata(in.game.cars() / row["ID"].get<std::string>()).name.size();
        }
        for (const auto& row : in.targets.tracks) {
            total += content::read_track_ui_metadata(in.game.tracks() / row["ID"].get<std::string>() / "ui" /
                                                     row["ID_layout"].get<std::string>())
                         .length.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["items"] = static_cast<double>(in.targets.cars.size() + in.targets.tracks.size());
}
BENCHMARK(BM_UiMetadataReaders)->Unit(benchmark::kMillisecond);

// The floor of the readers: the same UI files read whole, nothing parsed.
void BM_PlainReadOfTheUiFiles(benchmark::State& state) {
    const auto& in = install();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& row : in.targets.cars) {
            total += read_whole(in.game.cars() / row["ID"].get<std::string>() / "ui" / "ui_car.json");
        }
        for (const auto& row : in.targets.tracks) {
            total += read_whole(in.game.tracks() / row["ID"].get<std::string>() / "ui" /
                                row["ID_layout"].get<std::string>() / "ui_track.json");
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PlainReadOfTheUiFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
