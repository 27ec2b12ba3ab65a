// Stored records widened to 1,000 .. 100,000 members (the academy record to 1,000,000), read as
// the start reads them: the academy record's lesson results and star counts, the achievements'
// statistics with their banked sessions, and the local leaderboard file. The fitted complexity
// should stay near n log n; a copy onto the defaults that scans the record for every member
// makes it n^2.
//
// Run by hand. With `--write-career FILE MEMBERS` or `--write-leaderboard FILE MEMBERS` it writes
// such a file instead (the career signed as the program signs it), for timing a whole start over
// it; with `--load-leaderboard FILE` it loads that file once as the start does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "config/constants.h"
#include "core/values.h"
#include "services/modes/academy/progress.h"
#include "services/modes/achievements/progress_record.h"
#include "services/progress/storage.h"
#include "services/results/leaderboard_file.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// `record` with `members` junk members after its own, written out and read back: set one at a
// time they would cost the square of their number.
ordered_json widened(const ordered_json& record, std::int64_t members, const std::string& prefix,
                     const ordered_json& value) {
    std::string text = record.dump();
    text.pop_back();
    const std::string item = value.dump();
    for (std::int64_t i = 0; i < members; ++i) {
        if (text.size() > 1) text += ',';
        text += "\"" + prefix + std::to_string(i) + "\":" + item;
    }
    return quelvar::values::parse_json_text(text + "}", quelvar::values::Bom::Reject).value();
}

ordered_json wide_academy(std::int64_t members) {
    const ordered_json result = {{"reason", "finished"}, {"position", 1}, {"star_count", 3}};
    return {{"version", 1},
            {"current_lesson_index", 0},
            {"completed_lesson_ids", ordered_json::array()},
            {"lesson_star_counts", widened(ordered_json::object(), members, "old_lesson_", 2)},
            {"lesson_results", widened(ordered_json::object(), members, "old_lesson_", result)}};
}

ordered_json wide_stats(std::int64_t members) {
    ordered_json banked = ordered_json::array();
    for (std::int64_t i = 0; i < members; ++i) banked.push_back("session_" + std::to_string(i));
    return widened({{"coop_points_banked_session_ids", std::move(banked)}}, members, "x", 0);
}

// The default leaderboard with `members` further seasons beside the real one.
ordered_json wide_leaderboard(std::int64_t members) {
    ordered_json document = quelvar::config::get_default_leaderboard_data();
    const ordered_json record = {{"name", "Wide Rider"}, {"score", 40}, {"restarts", 0}, {"time", 512.5}};
    document["seasons"][std::string(quelvar::config::DEFAULT_SEASON_ID)]["presets"]["pro"]["leaderboards"]["joker"] =
        ordered_json::array({record});
    document["seasons"] = widened(document["seasons"], members, "old_season_", 0);
    return document;
}

void BM_AcademyRecord(benchmark::State& state) {
    const ordered_json raw = wide_academy(state.range(0));
    const ordered_json catalogue = ordered_json::object();
    for (auto _ : state) {
        ordered_json progress = quelvar::academy::get_normalized_academy_progress(raw, catalogue);
        benchmark::DoNotOptimize(progress);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AcademyRecord)->RangeMultiplier(10)->Range(1'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_AchievementStatistics(benchmark::State& state) {
    const ordered_json raw = wide_stats(state.range(0));
    for (auto _ : state) {
        ordered_json stats = quelvar::modes::achievements::normalize_local_stats(raw);
        benchmark::DoNotOptimize(stats);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AchievementStatistics)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

ordered_json load_leaderboard(const fs::path& file) {
    return quelvar::results::load_leaderboard_data({file, file.string() + ".legacy"}, [](const std::string&) {});
}

void BM_LeaderboardFile(benchmark::State& state) {
    const fs::path file = fs::temp_directory_path() / ("quelvar_bench_leaderboard_" + std::to_string(::getpid()));
    const std::string text = wide_leaderboard(state.range(0)).dump();
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::FILE* out = std::fopen(file.c_str(), "wb");
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        state.ResumeTiming();
        ordered_json data = load_leaderboard(file);
        benchmark::DoNotOptimize(data);
    }
    std::error_code ignored;
    fs::remove(file, ignored);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LeaderboardFile)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond)->Complexity();

bool write_text(const fs::path& file, const std::string& text) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--write-career") {
        const ordered_json career = {{"save_seq", 3}, {"academy_progress", wide_academy(std::atoll(argv[3]))}};
        return quelvar::progress::write_protected_json(argv[2], career).ok ? 0 : 1;
    }
    if (argc == 4 && std::string_view(argv[1]) == "--write-leaderboard")
        return write_text(argv[2], wide_leaderboard(std::atoll(argv[3])).dump(4)) ? 0 : 1;
    if (argc == 3 && std::string_view(argv[1]) == "--load-leaderboard") {
        const ordered_json data = load_leaderboard(argv[2]);
        std::printf("%zu seasons\n", data["seasons"].size());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
