// The main window's two refreshes that run most: the whole localization pass (a language
// change, an import) and the menu refresh that every spin, switch and progress change asks for.
// The window is the real one, offscreen, over a temporary installation with the shipped texts.
// A hundred menu refreshes with nothing changed must set no widget ("widget_sets" stays 0).
#include "bench_window.h"
#include "ui/foundation/set_if_changed.h"

namespace {

// One window for every benchmark.
std::unique_ptr<quelvar::bench::BenchWindow>& window_slot() {
    static std::unique_ptr<quelvar::bench::BenchWindow> shown;
    return shown;
}

quelvar::bench::BenchWindow& window() {
    if (!window_slot()) window_slot() = std::make_unique<quelvar::bench::BenchWindow>();
    return *window_slot();
}

void BM_ApplyLocalization(benchmark::State& state) {
    quelvar::app::QuelvarApp& app = *window().app;
    for (auto _ : state) app.apply_localization();
}
BENCHMARK(BM_ApplyLocalization)->Unit(benchmark::kMillisecond);

void BM_HundredUnchangedMenuRefreshes(benchmark::State& state) {
    quelvar::app::QuelvarApp& app = *window().app;
    app.update_main_menu_buttons();
    const quelvar::ui::WidgetSetTally tally;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) app.update_main_menu_buttons();
    }
    state.counters["widget_sets"] = static_cast<double>(tally.sets());
}
BENCHMARK(BM_HundredUnchangedMenuRefreshes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quelvar::bench::run_window_benchmarks(argc, argv, [] { window_slot().reset(); });
}
