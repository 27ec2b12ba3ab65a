// The high-stakes screen's refreshes at the largest state a player reaches: a full history of 16
// rounds, a race drawn with its four pictures already rendered, a stake on a target and a last
// result. The screen is the real one, built by the window's own factory in the real main window,
// offscreen, over a temporary installation with the shipped texts.
// - BM_FullRefresh: a refresh in which every section has something to set (the balance, the
//   stake, the target, the last result, every history row and the layer's look change between
//   two states); "widget_sets" counts what one refresh set, "picture_renders" must stay 0 (the
//   pictures come from the cache).
// - BM_UnchangedRefresh: a refresh with nothing changed; "widget_sets" must stay 0.
#include <cstdio>
#include <string>

#include "app/screens/high_stakes/high_stakes_presenter.h"
#include "app/screens/high_stakes/high_stakes_screen_factory.h"
#include "bench_window.h"
#include "ui/foundation/set_if_changed.h"

namespace {

using nlohmann::ordered_json;
using quelvar::app::QuelvarApp;
using quelvar::app::high_stakes::HighStakesPresenter;

const ordered_json kDraw = {
    {"sun", "14:30"},
    {"date", "2026-07-12"},
    {"weather", {{"Type", "weather"}, {"ID", "3_clear"}, {"Name", "Clear"}, {"Weather_Type", "15"}}},
    {"track", {{"Type", "track"}, {"ID", "spa"}, {"ID_layout", "gp"}, {"Name", "Spa-Francorchamps"}}},
    {"car", {{"Type", "car"}, {"ID", "ks_porsche_911_gt3_cup_2017"}, {"Name", "Porsche 911 GT3 Cup 2017"}}}};

// The silver layer with 16 settled rounds; `shift` changes every text a refresh shows.
ordered_json silver_layer(int shift) {
    ordered_json rows = ordered_json::array();
    for (int i = 0; i < 16; ++i) {
        const bool won = (i + shift) % 3 != 0;
        const int stake = 500 + 100 * ((i + shift) % 7);
        rows.push_back({{"finish", "#" + std::to_string(1 + (i + shift) % 9)},
                        {"bet", std::to_string(stake) + " cr | Top " + std::to_string(3 + (i % 3))},
                        {"delta", (won ? "+" : "-") + std::to_string(stake) + " cr"},
                        {"positive", won}});
    }
    return {{"balance", 24000 + 1000 * shift},
            {"stake_value", 1000 + 500 * shift},
            {"selected_target", shift == 0 ? "top3" : "top5"},
            {"race_package", kDraw},
            {"history_rows", rows},
            {"last_result", {{"finished", shift == 0 ? "#3" : "#7"}, {"target_key", shift == 0 ? "top3" : "top10"},
                             {"payout", shift == 0 ? "+2,000 cr" : "-1,500 cr"}}}};
}

// One window for every benchmark: built once, its start-up cover gone, high stakes on show at
// its largest state, refreshed once so that every picture is in the cache.
struct Window {
    quelvar::bench::BenchWindow window{"weather_preview"};
    QuelvarApp* app = window.app.get();
    HighStakesPresenter* presenter = nullptr;

    Window() {
        window.root->resize(1450, 900);
        window.root->show();
        app->select_main_menu_mode("high_stakes");
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        presenter = quelvar::app::high_stakes::find_high_stakes_screen(window.root).presenter;
        if (!presenter) {
            std::fprintf(stderr, "the high-stakes screen was not built\n");
            std::exit(1);
        }
        show_state(0);
        QCoreApplication::processEvents();
    }

    // The state stored and published with the screen taken for hidden, so that the mode only
    // marks it dirty: the screen's own refresh is what the caller times.
    void store_state(int shift) {
        auto& slot = app->main_window.screens["high_stakes"];
        slot.visible = false;
        app->set_high_stakes_progress_for_layer(silver_layer(shift), "silver");
        app->refresh_high_stakes_shell_state();
        slot.visible = true;
    }
    void show_state(int shift) {
        store_state(shift);
        presenter->refresh_all();
    }
};

Window& window() { return quelvar::bench::shared_window<Window>(); }

void BM_FullRefresh(benchmark::State& state) {
    Window& w = window();
    const std::size_t renders_before = w.presenter->picture_renders();
    std::size_t sets = 0;
    int shift = 0;
    for (auto _ : state) {
        state.PauseTiming();
        shift = 1 - shift;
        w.store_state(shift);
        const quelvar::ui::WidgetSetTally tally;
        state.ResumeTiming();
        w.presenter->refresh_all();
        state.PauseTiming();
        sets += tally.sets();
        state.ResumeTiming();
    }
    state.counters["widget_sets"] = static_cast<double>(sets) / static_cast<double>(state.iterations());
    state.counters["picture_renders"] = static_cast<double>(w.presenter->picture_renders() - renders_before);
}
BENCHMARK(BM_FullRefresh)->Unit(benchmark::kMillisecond);

void BM_UnchangedRefresh(benchmark::State& state) {
    Window& w = window();
    w.show_state(0);
    w.presenter->refresh_all();
    const quelvar::ui::WidgetSetTally tally;
    for (auto _ : state) w.presenter->refresh_all();
    state.counters["widget_sets"] = static_cast<double>(tally.sets());
}
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quelvar::bench::run_window_benchmarks(argc, argv, [] { quelvar::bench::shared_window_slot<Window>().reset(); });
}
