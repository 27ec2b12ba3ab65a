#pragma once
// The real main window for the screen benchmarks: offscreen, over a temporary installation with
// the shipped texts, its start-up cover gone, the tournament mode chosen. Built once per
// program; `run_window_benchmarks` runs the registered benchmarks and closes it after them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "core/build_paths.h"
#include "fixtures/config_fixture.h"
#include "fixtures/temp_dir.h"

namespace quelvar::bench {

// Runs Qt's events as they come until `done` holds, for at most `limit`; answers whether it holds.
// The covers go on timers: rounds of processEvents that find the queue idle run through at once
// and return with the cover still up, and nothing under it is ever painted.
template <class Done>
bool wait_for_events_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    QTimer wake;  // WaitForMoreEvents returns at least this often
    wake.start(10);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

struct BenchWindow {
    quelvar::testing::ConfigSandbox box;
    quelvar::config::Config cfg;
    QMainWindow* root = nullptr;
    std::unique_ptr<quelvar::app::QuelvarApp> app;

    // `asset_folders` are copied from the shipped assets beside the two shipped files;
    // `balance_overrides` replace keys of the shipped balance values.
    explicit BenchWindow(std::initializer_list<const char*> asset_folders = {},
                         const nlohmann::json& balance_overrides = nlohmann::json::object()) {
        namespace fs = std::filesystem;
        ::setenv("HOME", box.home.string().c_str(), 1);
        const fs::path shipped = fs::path(quelvar::build_paths::source_dir()) / "assets";
        const fs::path assets = quelvar::testing::make_dir(box.root / "assets");
        for (const char* name : {"localization.json", "balance_settings.json"})
            fs::copy_file(shipped / name, assets / name);
        for (const char* folder : asset_folders)
            fs::copy(shipped / folder, assets / folder, fs::copy_options::recursive);
        if (!balance_overrides.empty()) {
            nlohmann::ordered_json balance =
                nlohmann::ordered_json::parse(std::ifstream(assets / "balance_settings.json"));
            for (const auto& [key, value] : balance_overrides.items()) balance[key] = value;
            std::ofstream(assets / "balance_settings.json", std::ios::trunc) << balance.dump(2);
        }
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
        wait_uncovered();
        app->select_main_menu_mode("tournament");
        wait_uncovered();
    }
    // Until the start-up cover and a mode switch's cover are gone: what is measured after it is
    // what the player sees painted.
    void wait_uncovered() {
        const auto* presenter = app->main_window.presenter.get();
        if (!wait_for_events_until([presenter] { return !presenter->startup_cover() && !presenter->cover_shown(); }))
            std::fprintf(stderr, "the window is still covered\n");
    }
    ~BenchWindow() {
        app.reset();
        delete root;
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;
};

// The one window of type `W` that every benchmark of a program shares, made on first use.
template <class W>
std::unique_ptr<W>& shared_window_slot() {
    static std::unique_ptr<W> shown;
    return shown;
}
template <class W>
W& shared_window() {
    std::unique_ptr<W>& slot = shared_window_slot<W>();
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
