#pragma once
// The application object over the sandbox's fake game world: the hub's launcher, process
// lookups and game configuration folder narrowed to the world, and its own short translations.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QLabel>

#include <nlohmann/json.hpp>

#include "fixtures/app_sandbox.h"
#include "unit/services/session/launch_support.h"

namespace quelvar::testing::app {

inline constexpr const char* kLaunchTexts = R"({"en": {
    "msgbox_error_title": "Error",
    "msgbox_warning_title": "Warning",
    "msgbox_launch_failed": "Launch failed: {error}",
    "launch_error_already_running": "Already running",
    "launch_error_cm_running": "Content Manager running",
    "msgbox_steam_not_ready": "Steam not ready",
    "msgbox_ai_isolation_failed_title": "Isolation failed",
    "msgbox_ai_isolation_failed_message": "Conflicts:\n{conflicts}\nError: {error}",
    "msgbox_ai_isolation_mods_label": "Mods:",
    "msgbox_ai_isolation_csp_label": "Settings:",
    "overlay_in_game": "In game",
    "overlay_loading": "Loading"
}})";

class LaunchHub {
public:
    // `runs`: the game's runs of the scenario (see fixtures/fake_world.h).
    explicit LaunchHub(nlohmann::json runs = nlohmann::json::array({nlohmann::json::object()}),
                       nlohmann::json extra = nlohmann::json::object()) {
        box.scenario(std::move(runs), std::move(extra));
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        sandbox.write_localization(kLaunchTexts);
        sandbox.start_hub();
        quelvar::app::QuelvarApp& a = app();
        a.game_session.launcher = quelvar::session::DirectLauncher(box.deps());
        a.game_session.find_pids = box.world.finder();
        a.startup._ac_cfg_dir_cache_active = true;
        a.startup._ac_cfg_dir_cache = box.world.cfg_dir();
        a.race_configuration.pending_race_context = box.context();
    }
    LaunchHub(const LaunchHub&) = delete;
    LaunchHub& operator=(const LaunchHub&) = delete;

    quelvar::app::QuelvarApp& app() { return sandbox.app(); }

    // The fake Steam, up and logged in.
    void start_steam() {
        steam = box.world.start_steam();
        ASSERT_TRUE(box.world.wait_for_event("steam", "logged_in"));
    }

    // The waiting cover's text, empty while no cover is shown (the window keeps a hidden one).
    std::string cover_text() {
        QWidget* cover = app().launch.interstitial_overlay.data();
        if (!cover || cover->isHidden()) return {};
        auto* label = cover->findChild<QLabel*>("interstitial_label");
        return label ? label->text().toStdString() : std::string();
    }
    bool cover_shown() {
        QWidget* cover = app().launch.interstitial_overlay.data();
        return cover && !cover->isHidden();
    }

    // Waits for the sandbox's games to be gone without running the event loop, so that nothing
    // the exit watcher hands over is delivered meanwhile.
    bool wait_games_gone(std::chrono::milliseconds timeout = std::chrono::seconds(8)) const {
        const quelvar::testing::WaitClock clock;
        while (!box.games().empty()) {
            if (clock.passed(timeout)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Started beside the hub, they outlive the sandbox, whose world is stopped first.
    std::shared_ptr<platform::ChildProcess> steam;
    std::vector<std::shared_ptr<platform::ChildProcess>> others;  // started by a test beside the launch
    AppSandbox sandbox;
    LaunchBox& box = sandbox.world();
    LogCapture log;
};

}  // namespace quelvar::testing::app
