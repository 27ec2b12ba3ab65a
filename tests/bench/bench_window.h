#pragma once
// The real main window for the screen benchmarks: offscreen, over a temporary installation with
// the shipped texts, its start-up cover gone, the tournament mode chosen. Built once per
// program; `run_window_benchmarks` runs the registered benchmarks and closes it after them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>

#include <QApplication>
#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "core/build_paths.h"
#include "fixtures/config_fixture.h"
#include "fixtures/temp_dir.h"

namespace quelvar::bench {

struct BenchWindow {
    quelvar::testing::ConfigSandbox box;
    quelvar::config::Config cfg;
    QMainWindow* root = nullptr;
    std::unique_ptr<quelvar::app::QuelvarApp> app;

    // `asset_folders` are copied from the shipped assets beside the two shipped files.
    explicit BenchWindow(std::initializer_list<const char*> asset_folders = {}) {
        namespace fs = std::filesystem;
        ::setenv("HOME", box.home.string().c_str(), 1);
        const fs::path shipped = fs::path(quelvar::build_paths::source_dir()) / "assets";
        const fs::path assets = quelvar::testing::make_dir(box.root / "assets");
        for (const char* name : {"localization.json", "balance_settings.json"}) fs::copy_file(shipped / name, assets / name);
        for (const char* folder : asset_folders) fs::copy(shipped / folder, assets / folder, fs::copy_options::recursive);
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
        // The game folder holds no content: the first entry's scan would open a modal box.
        app->content.startup_content_scan_completed = true;
        for (int i = 0; i < 400 && app->main_window.presenter->startup_cover(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        app->select_main_menu_mode("tournament");
        QCoreApplication::processEvents();
    }
    ~BenchWindow() {
        app.reset();
        delete root;
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;
};

// The one `W` of a benchmark program, made on first use; reset it to close it before Qt goes.
template <class W>
std::unique_ptr<W>& shared_slot() {
    static std::unique_ptr<W> shown;
    return shown;
}
template <class W>
W& shared() {
    std::unique_ptr<W>& slot = shared_slot<W>();
    if (!slot) slot = std::make_unique<W>();
    return *slot;
}

// Runs the benchmarks under an offscreen QApplication; `close` drops the window before Qt goes.
template <class Close>
int run_window_benchmarks(int argc, char** argv, Close&& close) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    close();
    return 0;
}

}  // namespace quelvar::bench
