// How long the required-content scan and the UI metadata readers take over a large install,
// next to the time it takes merely to list the same folders and read the same files. The run
// ends with the scan's and the readers' times over their floors'.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/constants.h"
#include "fixtures/game_folder.h"
#include "fixtures/temp_dir.h"
#include "plain_io.h"
#include "times_reporter.h"
#include "services/content/checks.h"
#include "services/content/metadata.h"
#include "services/content/targets.h"
#include "services/content/text.h"

namespace fs = std::filesystem;
namespace content = quelvar::content;
using content::ordered_json;

namespace {

using quelvar::bench::env_count;
using quelvar::bench::plain_list;
using quelvar::bench::plain_read;

// One install for the whole run, written on first use and removed at exit.
struct Install {
    quelvar::testing::TempDir dir;
    quelvar::testing::GameFolder game{dir / "ac"};
    quelvar::testing::LargeInstall large = quelvar::testing::build_large_install(
        game, env_count("QUELVAR_BENCH_CARS", 3000), env_count("QUELVAR_BENCH_TRACKS", 300), 2);
    content::ContentScanTargets targets;

    std::size_t rows() const { return targets.cars.size() + targets.tracks.size() + targets.weather.size(); }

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

// Depth first, in the order the folders give their entries, up to the first surfaces.ini.
bool plain_find_surfaces(const std::string& folder, std::size_t& total) {
    return plain_list(folder, [&](std::string_view name, bool is_folder) {
        if (is_folder) return plain_find_surfaces(folder + "/" + std::string(name), total);
        if (name != "surfaces.ini") return false;
        total += plain_read(folder + "/surfaces.ini");
        return true;
    });
}

// The floor of the scan: list each car folder and read its UI file; list each track folder
// once, read each layout's UI file and the track's surfaces.ini, searching the tree for it
// where data/ has none; read each weather's weather.ini. Names are used as the install
// writes them: no lookup without regard to case.
void BM_PlainReadOfTheSameFiles(benchmark::State& state) {
    const auto& in = install();
    const std::string cars = in.game.cars().string();
    const std::string tracks = in.game.tracks().string();
    const std::string weather = in.game.weather().string();
    const auto count_entry = [](std::string_view, bool) { return false; };
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& row : in.targets.cars) {
            const std::string car = cars + "/" + row["ID"].get<std::string>();
            plain_list(car, count_entry);
            total += plain_read(car + "/ui/ui_car.json");
        }
        // A track's layouts are neighbours in the list.
        std::string listed;
        for (const auto& row : in.targets.tracks) {
            const std::string track = tracks + "/" + row["ID"].get<std::string>();
            if (track != listed) {
                listed = track;
                plain_list(track, count_entry);
                const std::size_t surfaces = plain_read(track + "/data/surfaces.ini");
                if (surfaces == 0 && !plain_find_surfaces(track, total)) state.SkipWithError("a track has no surfaces");
                total += surfaces;
            }
            total += plain_read(track + "/ui/" + row["ID_layout"].get<std::string>() + "/ui_track.json");
        }
        for (const auto& row : in.targets.weather) {
            total += plain_read(weather + "/" + row["ID"].get<std::string>() + "/weather.ini");
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = static_cast<double>(in.rows());
}
BENCHMARK(BM_PlainReadOfTheSameFiles)->Unit(benchmark::kMillisecond);

void BM_RequiredContentScan(benchmark::State& state) {
    const auto& in = install();
    const content::UiVersionReader read_version = [](std::optional<std::string> ui_bytes, std::string_view fallback) {
        return content::get_ui_version_of_bytes(std::move(ui_bytes), fallback);
    };
    const ordered_json no_virtual_weather = ordered_json::object();
    for (auto _ : state) {
        const auto result =
            content::scan_required_local_content(in.game.root(), in.targets.cars, in.targets.tracks, in.targets.weather,
                                                 quelvar::config::DLC_LABELS, no_virtual_weather, read_version);
        if (!result.ok) state.SkipWithError("the synthetic install should be complete");
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = static_cast<double>(in.rows());
}
BENCHMARK(BM_RequiredContentScan)->Unit(benchmark::kMillisecond);

// The same scan with a reader that parses nothing of the UI files the scan reads: what is left
// of the scan over its floor once the JSON parse is taken out.
void BM_RequiredContentScanUnparsed(benchmark::State& state) {
    const auto& in = install();
    const content::UiVersionReader read_bytes = [](std::optional<std::string> ui_bytes, std::string_view) {
        return std::string(ui_bytes ? "999" : "");
    };
    const ordered_json no_virtual_weather = ordered_json::object();
    for (auto _ : state) {
        const auto result =
            content::scan_required_local_content(in.game.root(), in.targets.cars, in.targets.tracks, in.targets.weather,
                                                 quelvar::config::DLC_LABELS, no_virtual_weather, read_bytes);
        if (!result.ok) state.SkipWithError("the synthetic install should be complete");
        benchmark::DoNotOptimize(result);
    }
    state.counters["rows"] = static_cast<double>(in.rows());
}
BENCHMARK(BM_RequiredContentScanUnparsed)->Unit(benchmark::kMillisecond);

// What the list builder reads of every installed car and layout, the files found already.
void BM_UiMetadataReaders(benchmark::State& state) {
    const auto& in = install();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& row : in.targets.cars) {
            total += content::read_car_ui_file(in.game.cars() / row["ID"].get<std::string>() / "ui" / "ui_car.json")
                         .name.size();
        }
        for (const auto& row : in.targets.tracks) {
            total += content::read_track_ui_file(in.game.tracks() / row["ID"].get<std::string>() / "ui" /
                                                 row["ID_layout"].get<std::string>() / "ui_track.json")
                         .length.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["items"] = static_cast<double>(in.targets.cars.size() + in.targets.tracks.size());
}
BENCHMARK(BM_UiMetadataReaders)->Unit(benchmark::kMillisecond);

// The readers that find the file themselves, given a car folder (its UI file matched without
// regard to case, directly in it or in its ui/ folder) or a layout's folder.
void BM_UiMetadataLookupReaders(benchmark::State& state) {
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
BENCHMARK(BM_UiMetadataLookupReaders)->Unit(benchmark::kMillisecond);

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

// Prints the scan's and the readers' times over their floors' once both have run: the figures
// they are held to.
void print_ratio(const quelvar::bench::TimesReporter& times) {
    const auto scan = times.time("BM_RequiredContentScan");
    const auto floor = times.time("BM_PlainReadOfTheSameFiles");
    if (scan && floor && *floor > 0) {
        const double rows = times.counter("rows").value_or(0);
        std::printf("scan %.2f ms, floor %.2f ms over %.0f rows (%.2f and %.2f us a row): scan / floor = %.2f\n",
                    *scan, *floor, rows, 1000 * *scan / rows, 1000 * *floor / rows, *scan / *floor);
        if (const auto unparsed = times.time("BM_RequiredContentScanUnparsed")) {
            std::printf("scan without the JSON parse %.2f ms: / floor = %.2f\n", *unparsed, *unparsed / *floor);
        }
    }
    const auto files = times.time("BM_PlainReadOfTheUiFiles");
    if (!files || *files <= 0) return;
    for (const char* name : {"BM_UiMetadataReaders", "BM_UiMetadataLookupReaders"}) {
        if (const auto readers = times.time(name))
            std::printf("%s %.2f ms, floor %.2f ms: readers / floor = %.2f\n", name, *readers, *files,
                        *readers / *files);
    }
}

}  // namespace

int main(int argc, char** argv) { return quelvar::bench::run_and_report(argc, argv, print_ratio); }
