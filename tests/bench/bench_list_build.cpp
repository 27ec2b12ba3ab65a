// How long building the custom content list takes over a large synthetic install, next to the
// time it takes merely to list the same folders and read the same files once, at 1,000 to
// 10,000 cars. The install's layouts carry real AI lines, so the build reads and analyses each
// of them. The floor and the build run in turn (after one unmeasured run each), so that what
// else the machine does falls on both alike; the medians of their wall and CPU times and the
// build's ratio to the floor are printed at the end. Run by hand: `--runs N` (15 by default),
// `--cars 1000,10000` (1,000, 5,000 and 10,000 by default).
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "alternated_runs.h"
#include "fixtures/game_folder.h"
#include "fixtures/temp_dir.h"
#include "plain_io.h"
#include "services/whitelist/list_build.h"

namespace fs = std::filesystem;
namespace whitelist = quelvar::whitelist;
using nlohmann::ordered_json;

namespace {

using quelvar::bench::env_count;
using quelvar::bench::median;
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
std::size_t plain_read_of_the_same_files(const Install& in) {
    const std::string cars = in.game->cars().string();
    const std::string tracks = in.game->tracks().string();
    const std::string weather = in.game->weather().string();
    const fs::path out = in.dir / "floor.csv";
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
    return total;
}

// The rows written.
std::size_t custom_list_build(const Install& in) {
    const ordered_json overrides = ordered_json::object();
    const ordered_json rules = ordered_json::object();
    whitelist::ListBuildRequest request;
    request.ac_path = in.game->root();
    request.target_csv_path = in.dir / "custom_whitelist.csv";
    request.content_rules = &rules;
    request.track_limits_overrides = &overrides;
    return whitelist::scan_and_merge_whitelist(request).count;
}

struct Times {
    std::vector<double> wall_ms;
    std::vector<double> cpu_ms;  // of the whole process, every thread
};

double now_ms(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template <typename Work>
std::size_t timed(Work&& work, Times* into) {
    const double wall = now_ms(CLOCK_MONOTONIC);
    const double cpu = now_ms(CLOCK_PROCESS_CPUTIME_ID);
    const std::size_t got = work();
    if (into) {
        into->cpu_ms.push_back(now_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu);
        into->wall_ms.push_back(now_ms(CLOCK_MONOTONIC) - wall);
    }
    return got;
}

std::vector<std::size_t> car_counts_from(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "--cars") continue;
        std::vector<std::size_t> counts;
        for (const char* at = argv[i + 1]; *at != '\0';) {
            char* end = nullptr;
            const unsigned long count = std::strtoul(at, &end, 10);
            if (end == at) break;
            if (count > 0) counts.push_back(count);
            at = *end == ',' ? end + 1 : end;
        }
        return counts;
    }
    return {1000, 5000, 10000};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = quelvar::bench::runs_from(argc, argv, 15);
    struct Size {
        std::size_t cars = 0;
        std::size_t rows = 0;
        Times floor;
        Times build;
    };
    std::vector<Size> sizes;
    for (const std::size_t cars : car_counts_from(argc, argv)) {
        const Install& in = install(cars);
        Size size;
        size.cars = cars;
        // The first of each writes what the other runs overwrite and warms the caches.
        std::ignore = timed([&] { return plain_read_of_the_same_files(in); }, nullptr);
        size.rows = timed([&] { return custom_list_build(in); }, nullptr);
        for (int i = 0; i < runs; ++i) {
            std::ignore = timed([&] { return plain_read_of_the_same_files(in); }, &size.floor);
            if (timed([&] { return custom_list_build(in); }, &size.build) != size.rows) {
                std::fprintf(stderr, "the build at %zu cars wrote a different number of rows\n", cars);
                return 1;
            }
        }
        sizes.push_back(std::move(size));
    }
    std::printf("%d runs each, the floor and the build alternated; medians in ms\n", runs);
    std::printf("%-8s %8s %20s %20s %16s\n", "cars", "rows", "build wall / CPU", "floor wall / CPU",
                "ratio wall / CPU");
    for (const auto& size : sizes) {
        const double bw = median(size.build.wall_ms);
        const double bc = median(size.build.cpu_ms);
        const double fw = median(size.floor.wall_ms);
        const double fc = median(size.floor.cpu_ms);
        std::printf("%-8zu %8zu %9.1f / %8.1f %9.1f / %8.1f %7.2f / %6.2f\n", size.cars, size.rows, bw, bc, fw, fc,
                    fw > 0 ? bw / fw : 0.0, fc > 0 ? bc / fc : 0.0);
    }
    return 0;
}
