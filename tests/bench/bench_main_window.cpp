// The main window's two refreshes that run most: the whole localization pass (a language
// change, an import) and the menu refresh that every spin, switch and progress change asks for.
// The window is the real one, offscreen, over a temporary installation with the shipped texts.
// A hundred menu refreshes with nothing changed must set no widget ("widget_sets" stays 0).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "core/build_paths.h"
#include "fixtures/config_fixture.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/set_if_changed.h"

namespace {

namespace fs = std::filesystem;

// One window for every benchmark: built once, its start-up cover gone.
struct Window {
    quelvar::testing::ConfigSandbox box;
    quelvar::config::Config cfg;
    QMainWindow* root = nullptr;
    std::unique_ptr<quelvar::app::QuelvarApp> app;

    Window() {
        ::setenv("HOME", box.home.string().c_str(), 1);
        const fs::path assets = quelvar::testing::make_dir(box.root / "assets");
        for (const char* name : {"localization.json", "balance_settings.json"})
            fs::copy_file(fs::path(quelvar::build_paths::source_dir()) / "assets" / name, assets / name);
        cfg = box.build();
        cfg.APP_ASSETS_DIR = assets;
        cfg.MOD_DIR = quelvar::testing::make_dir(box.root / "overlay");
        cfg.MOD_SETTINGS = cfg.MOD_DIR / "settings.ini";
        cfg.PUBLIC_BUILD_CONFIG.updates_enabled = false;
        fs::create_directories(cfg.get_local_profile_path().parent_path());
        std::ofstream(cfg.get_local_profile_path()) << R"({"local_nickname": "Ada", "overlay_setup_completed": true})";
        root = new QMainWindow();
        app = std::make_unique<quelvar::app::QuelvarApp>(root, cfg);
        app->launch.startup_runtime_check_enabled = false;
        for (int i = 0; i < 400 && app->main_window.presenter->startup_cover(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        app->select_main_menu_mode("tournament");
        QCoreApplication::processEvents();
    }
};

Window& window() {
    static Window shown;
    return shown;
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
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window().app.reset();
    delete window().root;
    return 0;
}
