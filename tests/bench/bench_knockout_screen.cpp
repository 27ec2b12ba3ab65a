// The knockout screen's refreshes at the largest state a player reaches: the gold layer with its
// twenty stages (the most the balance values allow), nineteen of them cleared with their draws,
// the twentieth drawn with two slots kept by jokers, and a full history of sixteen runs; the four
// slot pictures already rendered. The screen is the real one, built by the window's own factory in
// the real main window, offscreen, over a temporary installation with the shipped texts.
// - BM_StateRefresh / BM_FullRefresh: a state refresh (and a full one, the texts included) in
//   which every section has something to set (balance, winnings, spins, the joker panel, a stage
//   finish, a history amount); "widget_sets" counts what one refresh set, "picture_renders" must
//   stay 0 (the pictures come from the cache).
// - BM_UnchangedRefresh: a full refresh with nothing changed; "widget_sets" must stay 0.
#include <cstdio>
#include <string>

#include "app/screens/knockout/knockout_presenter.h"
#include "app/screens/knockout/knockout_screen_factory.h"
#include "bench_window.h"
#include "ui/foundation/set_if_changed.h"

namespace {

using nlohmann::ordered_json;
using quelvar::app::QuelvarApp;
using quelvar::app::knockout::KnockoutPresenter;

constexpr int kStages = 20;

ordered_json package(int stage) {
    const std::string n = std::to_string(stage);
    return {{"sun", "14:30"},
            {"date", "2026-06-21"},
            {"weather", {{"Type", "weather"}, {"ID", "3_clear"}, {"Name", "Clear"}, {"Weather_Type", "15"}}},
            {"track", {{"Type", "track"}, {"ID", "track_" + n}, {"Name", "Nürburgring Nordschleife " + n}}},
            {"car", {{"Type", "car"}, {"ID", "car_" + n}, {"Name", "Porsche 911 GT3 Cup 2017 " + n}}}};
}

// One window for every benchmark: built once, its start-up cover gone, the knockout on show at
// its largest state, refreshed once so that every picture is in the cache.
struct Window {
    quelvar::bench::BenchWindow window{
        {"weather_preview", "time_morning.png", "time_day.png", "time_evening.png", "time_night.png"},
        {{"KNOCKOUT_GOLD_STAGE_COUNT", kStages}}};
    QuelvarApp* app = window.app.get();
    KnockoutPresenter* presenter = nullptr;

    Window() {
        window.root->resize(1450, 900);
        window.root->show();
        app->select_main_menu_mode("knockout");
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        presenter = quelvar::app::knockout::find_knockout_screen(window.root).presenter;
        if (!presenter) {
            std::fprintf(stderr, "the knockout screen was not built\n");
            std::exit(1);
        }
        fill_largest_state();
        presenter->refresh_all();
        QCoreApplication::processEvents();
    }

    void fill_largest_state() {
        QuelvarApp& a = *app;
        auto [silver, silver_id] = a.get_knockout_progress_for_layer("silver");
        silver["chip_unlocked"] = true;
        a.set_knockout_progress_for_layer(silver, silver_id);
        if (!a.set_knockout_active_layer("gold")) {
            std::fprintf(stderr, "the gold layer could not be shown\n");
            std::exit(1);
        }
        auto [gold, gold_id] = a.get_knockout_progress_for_layer("gold");
        gold["balance"] = 1250000;
        gold["tournament_active"] = true;
        gold["current_stage_index"] = kStages;
        gold["tournament_winnings"] = 2621440000;
        gold["remaining_spins"] = 2;
        gold["joker_remaining"] = 2;
        gold["joker_committed_slots"] = {"car"};
        gold["joker_locked_slots"] = {"car", "track"};
        gold["joker_panel_active"] = true;
        gold["race_package"] = package(kStages);
        for (int stage = 1; stage <= kStages; ++stage) {
            ordered_json& row = gold["stages"][stage - 1];
            row["race_package"] = package(stage);
            row["status"] = stage < kStages ? "success" : "in_progress";
            if (stage < kStages) row["finish_position"] = 1 + stage % 3;
            row["started"] = stage < kStages;
        }
        gold["history_rows"] = ordered_json::array();
        for (int i = 0; i < 16; ++i) {
            const char* result = i % 3 == 0 ? "win" : i % 3 == 1 ? "cashed" : "loss";
            gold["history_rows"].push_back({{"result", result}, {"stage", 1 + i}, {"amount", 10000 * (i + 1)}});
        }
        a.set_knockout_progress_for_layer(gold, gold_id);
    }
};

Window& window() { return quelvar::bench::shared_window<Window>(); }

// Every section gets something new to show; the draw stays, so the pictures stay cached. The
// record is changed in place, as a settlement leaves it before the screen's next refresh.
void change_every_section(QuelvarApp& app, bool flip) {
    ordered_json& gold = app.progress.knockout_progress["gold"];
    gold["balance"] = flip ? 1250000 : 1300000;
    app.progress.knockout_progress["balance"] = gold["balance"];
    gold["tournament_winnings"] = flip ? 2621440000 : 1310720000;
    gold["remaining_spins"] = flip ? 2 : 1;
    gold["joker_panel_active"] = flip;
    gold["stages"][kStages - 2]["finish_position"] = flip ? 1 : 2;
    gold["history_rows"][0]["amount"] = flip ? 10000 : 12000;
}

template <class Refresh>
void timed_changed_refreshes(benchmark::State& state, Refresh refresh) {
    Window& w = window();
    const std::size_t renders_before = w.presenter->picture_renders();
    std::size_t sets = 0;
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        flip = !flip;
        change_every_section(*w.app, flip);
        const quelvar::ui::WidgetSetTally tally;
        state.ResumeTiming();
        refresh(*w.presenter);
        state.PauseTiming();
        sets += tally.sets();
        state.ResumeTiming();
    }
    state.counters["widget_sets"] = static_cast<double>(sets) / static_cast<double>(state.iterations());
    state.counters["picture_renders"] = static_cast<double>(w.presenter->picture_renders() - renders_before);
}

void BM_StateRefresh(benchmark::State& state) {
    timed_changed_refreshes(state, [](KnockoutPresenter& presenter) { presenter.refresh_state(); });
}
BENCHMARK(BM_StateRefresh)->Unit(benchmark::kMillisecond);

void BM_FullRefresh(benchmark::State& state) {
    timed_changed_refreshes(state, [](KnockoutPresenter& presenter) { presenter.refresh_all(); });
}
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMillisecond);

void BM_UnchangedRefresh(benchmark::State& state) {
    Window& w = window();
    change_every_section(*w.app, true);
    w.presenter->refresh_all();
    const std::size_t renders_before = w.presenter->picture_renders();
    const quelvar::ui::WidgetSetTally tally;
    for (auto _ : state) w.presenter->refresh_all();
    state.counters["widget_sets"] = static_cast<double>(tally.sets());
    state.counters["picture_renders"] = static_cast<double>(w.presenter->picture_renders() - renders_before);
}
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quelvar::bench::run_window_benchmarks(argc, argv, [] { quelvar::bench::shared_window_slot<Window>().reset(); });
}
