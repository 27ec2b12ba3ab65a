// What one refresh of the academy view costs on the tournament bridge lesson (lesson_09, lessons
// 1 to 8 completed), whose grading reads the local leaderboard, here holding 25 finished
// tournaments; next to it the floor, one plain read and parse of that leaderboard file. The
// refresh reads the file once however many rules ask, so it should stay within a small multiple
// of the floor (3x is the bound the academy holds itself to). The window is the real one,
// offscreen, over a temporary installation with the shipped texts and lessons.
#include <fstream>
#include <iterator>
#include <string>

#include "bench_window.h"

namespace {

std::unique_ptr<quelvar::bench::BenchWindow>& window_slot() {
    static std::unique_ptr<quelvar::bench::BenchWindow> shown;
    return shown;
}

// Lessons 1 to 8 held with three stars, lesson_09 selected, 25 tournaments on the board.
quelvar::bench::BenchWindow& window() {
    if (window_slot()) return *window_slot();
    window_slot() = std::make_unique<quelvar::bench::BenchWindow>(std::initializer_list<const char*>{"academy_lessons.json"});
    quelvar::app::QuelvarApp& app = *window_slot()->app;
    nlohmann::ordered_json progress = app.get_current_academy_progress();
    for (int i = 1; i <= 8; ++i) {
        const std::string id = "lesson_0" + std::to_string(i);
        progress["completed_lesson_ids"].push_back(id);
        progress["lesson_star_counts"][id] = 3;
    }
    progress["current_lesson_index"] = 8;
    app.set_current_academy_progress(progress);
    for (int i = 0; i < 25; ++i) {
        nlohmann::ordered_json record = {{"name", "Ada"},
                                         {"score", 10 + i},
                                         {"time", 600.5 + i},
                                         {"restarts", i % 3},
                                         {"finished_at", "2026-12-01 18:00:00"},
                                         {"preset_id", "pro"},
                                         {"mode_id", "triple"},
                                         {"stage_results", nlohmann::ordered_json::array()}};
        for (int stage = 1; stage <= 5; ++stage) {
            record["stage_results"].push_back({{"stage", stage}, {"position", 1 + (i + stage) % 8}, {"points", 8},
                                               {"time", 120.25}, {"restarts", 0}, {"car", "ks_abarth500"},
                                               {"track", "ks_silverstone"}});
        }
        std::ignore = app.append_leaderboard_record("pro", "triple", record);
    }
    return *window_slot();
}

void BM_RefreshAcademyStateOnTheBridgeLesson(benchmark::State& state) {
    quelvar::app::QuelvarApp& app = *window().app;
    if (app.get_current_academy_lesson_id() != "lesson_09") state.SkipWithError("lesson_09 is not selected");
    for (auto _ : state) app.refresh_academy_state();
}
BENCHMARK(BM_RefreshAcademyStateOnTheBridgeLesson)->Unit(benchmark::kMicrosecond);

void BM_ReadAndParseTheLeaderboardFile(benchmark::State& state) {
    const std::filesystem::path file = window().cfg.get_leaderboard_file_path();
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(bytes));
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_ReadAndParseTheLeaderboardFile)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return quelvar::bench::run_window_benchmarks(argc, argv, [] { window_slot().reset(); });
}
