// What the achievement statistics of one booked stage cost on the UI thread, late in a heavy
// career (every preset and its co-op record with a long history in every spin mode): a snowy night race
// won early with a new best run of first places, so the rain points, the night points, the early
// win and the best run are stored one after another, each store followed by the sync of every
// achievement. The saves are left out: every star is already earned and announced, so no sync
// changes an entry (the "saves" counter must stay 0). Next to it the floor, the work of one
// career save of the same hub without its disk: the live preset stored, the document built, then
// encoded (text, compression, tag). The four stores are held to half of that floor; the program
// prints the ratio and fails when it is above.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_window.h"
#include "heavy_career.h"
#include "services/progress/storage.h"
#include "times_reporter.h"

namespace {

using nlohmann::ordered_json;
using quelvar::app::QuelvarApp;

constexpr double kBound = 0.5;

std::unique_ptr<quelvar::bench::BenchWindow>& window_slot() {
    static std::unique_ptr<quelvar::bench::BenchWindow> shown;
    return shown;
}

// Every statistic far past its last threshold and every star announced, a snowy night drawn.
quelvar::bench::BenchWindow& window() {
    if (window_slot()) return *window_slot();
    window_slot() = std::make_unique<quelvar::bench::BenchWindow>(
        std::initializer_list<const char*>{"academy_lessons.json", "achievements.json"});
    QuelvarApp& app = *window_slot()->app;
    quelvar::bench::career_records::install_heavy_career(app);
    ordered_json stats = app.get_current_achievements_local_stats();
    for (auto& [key, value] : stats.items()) {
        if (value.is_number_integer()) value = 1000000;
        if (value.is_object()) {
            for (auto& [inner, count] : value.items()) count = 1000000;
        }
    }
    app.set_current_achievements_local_stats(stats);
    ordered_json record = app.get_current_achievements_progress();
    for (auto& [id, entry] : record["achievements"].items()) entry["notified_star_tiers"] = {1, 2, 3};
    app.set_current_achievements_progress(record);
    app.sync_all_achievement_progress(false);
    app.tournament.current_selection = {
        {"weather", {{"Type", "weather"}, {"ID", "snowy"}, {"Name", "Snow"}, {"Weather_Type", "9"}}}, {"sun", "23:00"}};
    app.achievement_notifications.pending_achievement_notifications = ordered_json::array();
    return *window_slot();
}

void BM_StageStatistics(benchmark::State& state) {
    QuelvarApp& app = *window().app;
    const std::int64_t saves_before = app.progress.save_seq;
    std::int64_t best_run = 2000000;
    for (auto _ : state) {
        app.credit_condition_tournament_points(12);
        app.add_achievement_early_win("pro");
        app.update_achievement_top_step_best_single_run(++best_run);
    }
    state.counters["saves"] = static_cast<double>(app.progress.save_seq - saves_before);
    state.counters["queued"] =
        static_cast<double>(app.achievement_notifications.pending_achievement_notifications.size());
}
BENCHMARK(BM_StageStatistics)->Unit(benchmark::kMicrosecond);

void BM_CareerSaveWithoutDisk(benchmark::State& state) {
    QuelvarApp& app = *window().app;
    std::size_t bytes = 0;
    for (auto _ : state) {
        app.store_current_preset_progress();
        const ordered_json document = app._build_tournament_save_payload();
        const quelvar::progress::ProtectedEncode encoded = quelvar::progress::encode_protected_json(document);
        bytes = encoded.bytes->size();
        benchmark::DoNotOptimize(encoded.bytes);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CareerSaveWithoutDisk)->Unit(benchmark::kMicrosecond);

// The stage's time over the floor's, printed; a negative number when either did not run.
double stage_over_floor(const quelvar::bench::TimesReporter& times) {
    const auto stage = times.time("BM_StageStatistics");
    const auto floor = times.time("BM_CareerSaveWithoutDisk");
    if (!stage || !floor || *floor <= 0) return -1;
    std::printf("stage statistics %.1f us, career save floor %.1f us: stage / floor = %.2f (bound %.2f)\n", *stage,
                *floor, *stage / *floor, kBound);
    return *stage / *floor;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    quelvar::bench::TimesReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ratio = stage_over_floor(reporter);
    window_slot().reset();
    if (ratio > kBound) {
        std::fprintf(stderr, "the stage's statistics take more than %.2f of a career save\n", kBound);
        return 1;
    }
    return 0;
}
