// The tournament screen's refreshes at the largest state a player reaches: every stage of the
// tournament booked, the stage drawn with its four pictures already rendered, and a leaderboard
// of 25 rows. The screen is the real one, built by the window's own factory in the real main
// window, offscreen, over a temporary installation with the shipped texts.
// - BM_FullRefresh: a refresh in which every section has something to set (the result awaited
//   or not, the spin mode, the joker locks, the last stage's time, the side table switched); "widget_sets" counts what one
//   refresh set, "picture_renders" must stay 0 (the pictures come from the cache).
// - BM_UnchangedRefresh: a refresh with nothing changed; "widget_sets" must stay 0.
// - BM_HundredSidePanelResizes: the side panel resized back and forth a hundred times, each
//   resize delivered and the canvas painted (into an image); "tables_computed" (drawings made) must stay 0 and "paints"
//   counts the repaints.
#include <cstdio>
#include <string>

#include "app/screens/tournament/preview_slots_presenter.h"
#include "app/screens/tournament/tournament_presenter.h"
#include "app/screens/tournament/tournament_screen.h"
#include <QImage>

#include "bench_window.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/screens/tournament/side_panel.h"

namespace {

using nlohmann::ordered_json;
using quelvar::app::QuelvarApp;
using quelvar::app::tournament::TournamentScreen;

const ordered_json kDraw = {
    {"sun", "14:30"},
    {"weather", {{"Type", "weather"}, {"ID", "3_clear"}, {"Name", "Clear"}, {"Weather_Type", "15"}}},
    {"track", {{"Type", "track"}, {"ID", "spa"}, {"ID_layout", "gp"}, {"Name", "Spa-Francorchamps"}}},
    {"car", {{"Type", "car"}, {"ID", "ks_porsche_911_gt3_cup_2017"}, {"Name", "Porsche 911 GT3 Cup 2017"}}}};

// One window for every benchmark: built once, its start-up cover gone, the tournament on show
// at its largest state, refreshed once so that every picture is in the cache.
struct Window {
    quelvar::bench::BenchWindow window{"weather_preview"};
    QuelvarApp* app = window.app.get();
    const TournamentScreen* screen = nullptr;

    Window() {
        window.root->resize(1450, 900);
        window.root->show();
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        screen = quelvar::app::tournament::find_tournament_screen(window.root);
        if (!screen) {
            std::fprintf(stderr, "the tournament screen was not built\n");
            std::exit(1);
        }
        fill_largest_state();
        screen->presenter->refresh_all();
        QCoreApplication::processEvents();
    }

    void fill_largest_state() {
        QuelvarApp& a = *app;
        a.tournament.tournament_started = true;
        a.tournament.spin_mode = "triple";
        a.tournament.remaining_spins = 2;
        a.tournament.current_selection = kDraw;
        const std::int64_t stages = a.get_tournament_stage_count();
        ordered_json results = ordered_json::array();
        double total_time = 0.0;
        for (std::int64_t stage = 1; stage <= stages; ++stage) {
            const double time = 120.0 + 7.25 * static_cast<double>(stage);
            total_time += time;
            results.push_back({{"stage", stage},
                               {"position", 1 + stage % 6},
                               {"time", time},
                               {"restarts", stage % 3},
                               {"track_name", "Nürburgring Nordschleife"},
                               {"car_name", "Porsche 911 GT3 Cup 2017"}});
        }
        a.progress.stage_results = results;
        a.vars.stage.set(static_cast<int>(stages));
        a.vars.points.set(static_cast<int>(9 * stages));
        a.vars.total_time.set(total_time);
        a.vars.total_restarts.set(static_cast<int>(stages));
        const char* names[] = {"Ada", "Bruno", "Cyril", "Dmitri Volkov", "Elena", "Farid", "Greta", "Hiro"};
        for (int i = 0; i < 25; ++i) {
            const ordered_json record = {
                {"name", std::string(names[i % 8]) + (i >= 8 ? " " + std::to_string(i / 8 + 1) : "")},
                {"score", 72 - 2 * i},
                {"restarts", i % 3},
                {"time", 1180.0 + i * 13.37},
                {"date", "2026-12-01"}};
            std::ignore = a.append_leaderboard_record(a.get_active_tournament_preset(), a.tournament.spin_mode, record);
        }
        a.tournament.tournament_side_panel_mode = "leaderboard";
    }
};

Window& window() { return quelvar::bench::shared<Window>(); }

void BM_FullRefresh(benchmark::State& state) {
    Window& w = window();
    QuelvarApp& app = *w.app;
    const std::size_t renders_before = w.screen->slots_presenter->picture_renders();
    std::size_t sets = 0;
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        flip = !flip;
        app.tournament.awaiting_race_result = flip;
        app.tournament.spin_mode = flip ? "joker" : "triple";
        app.tournament.remaining_spins = flip ? 1 : 2;
        app.tournament.joker_locked_slots = flip ? ordered_json{"car", "track"} : ordered_json::array();
        app.tournament.tournament_side_panel_mode = flip ? "score_table" : "leaderboard";
        app.progress.stage_results.back()["time"] = flip ? 199.5 : 201.25;
        const quelvar::ui::WidgetSetTally tally;
        state.ResumeTiming();
        w.screen->presenter->refresh_all();
        state.PauseTiming();
        sets += tally.sets();
        state.ResumeTiming();
    }
    state.counters["widget_sets"] = static_cast<double>(sets) / static_cast<double>(state.iterations());
    state.counters["picture_renders"] =
        static_cast<double>(w.screen->slots_presenter->picture_renders() - renders_before);
}
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMillisecond);

void BM_UnchangedRefresh(benchmark::State& state) {
    Window& w = window();
    w.app->tournament.awaiting_race_result = false;
    w.app->tournament.spin_mode = "triple";
    w.app->tournament.remaining_spins = 2;
    w.app->tournament.joker_locked_slots = ordered_json::array();
    w.app->tournament.tournament_side_panel_mode = "leaderboard";
    w.screen->presenter->refresh_all();
    const quelvar::ui::WidgetSetTally tally;
    for (auto _ : state) w.screen->presenter->refresh_all();
    state.counters["widget_sets"] = static_cast<double>(tally.sets());
}
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMillisecond);

void BM_HundredSidePanelResizes(benchmark::State& state) {
    Window& w = window();
    quelvar::ui::tournament::SidePanel& side = *w.screen->side;
    quelvar::ui::tournament::SideTableCanvas& canvas = *side.canvas();
    const QSize base = side.size();
    const QSize wider(base.width() + 40, base.height());
    // The canvas painted into an image of its own: the paint a resize asks for, whatever lies
    // over the window (the mode switch's cover comes and goes on its own timer).
    QImage target(canvas.size() + QSize(40, 0), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] { canvas.render(&target); };
    // Both widths drawn once: after that a resize must only repaint.
    for (const QSize& size : {wider, base}) {
        side.resize(size);
        paint();
    }
    const std::uint64_t computed_before = canvas.layouts_computed();
    const std::uint64_t paints_before = canvas.paints();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            side.resize(i % 2 == 0 ? wider : base);
            paint();
        }
    }
    state.counters["tables_computed"] = static_cast<double>(canvas.layouts_computed() - computed_before);
    state.counters["paints"] =
        static_cast<double>(canvas.paints() - paints_before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HundredSidePanelResizes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quelvar::bench::run_window_benchmarks(argc, argv, [] { quelvar::bench::shared_slot<Window>().reset(); });
}
