// The first start of a profile whose overlay was never set up, played on the main road's world:
// the window held by the gate, the practice session through the real launch pipeline with the
// fake game playing the overlay, the saved layout that closes the game once, the profile flag
// stored before the player confirms, and the done step that opens the academy; then the ways it
// goes otherwise. Every case ends with the main road's proof.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <QWidget>

#include "app/screens/main_window/main_window_presenter.h"
#include "ui/main_window/covers.h"
#include "fixtures/main_road.h"
#include "services/progress/storage.h"
#include "services/race_config/overlay_settings.h"
#include "ui/foundation/sound.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/object_names.h"

namespace {

namespace fs = std::filesystem;
namespace names = quelvar::ui::main_window::names;
using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

// A game in which the player saves the overlay's layout `saved_ms` in and would stay until
// `end_ms`, unless closed first.
json saves_layout(int saved_ms, int end_ms = 30000) {
    return {{"overlay", {{"setup_saved_after_ms", saved_ms}}},
            {"end", {{"after_ms", end_ms}, {"how", "exit"}, {"code", 0}}}};
}
// A game the player leaves `end_ms` in without saving anything.
json quits_unsaved(int end_ms) { return {{"end", {{"after_ms", end_ms}, {"how", "exit"}, {"code", 0}}}}; }

class OverlaySetupRoad : public MainRoadWorld {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        const fs::path sounds = root() / "sounds";
        write_file(sounds / "app_reward.wav", "sound");
        auto backend = std::make_unique<quelvar::ui::RecordingSoundBackend>();
        recorder = backend.get();
        quelvar::ui::install_app_sound(
            std::make_unique<quelvar::ui::AppSound>(std::move(backend), sounds, root() / "no_settings.json"));
        open_road(false);
    }
    void TearDown() override {
        sandbox.hub.reset();
        quelvar::ui::install_app_sound(nullptr);
    }

    void play(const json& runs) {
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", runs}}}});
    }
    // The set-up screen's button: the session's game is up.
    void press_set_up() {
        const std::size_t started = world().events("game", "start").size();
        app().launch_check_overlay_setup();
        ASSERT_TRUE(pump_until([&] { return world().events("game", "start").size() > started; }, 20000))
            << boxes_text() << log.text();
    }
    void wait_for_the_session_end() {
        EXPECT_TRUE(pump_until([&] { return !app().overlay.check_overlay_launch_active; }, 30000)) << log.text();
        wait_until_the_race_is_over();
    }

    QWidget* find(std::string_view name) {
        return sandbox.hub->root()->findChild<QWidget*>(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    }
    // The window as the gate holds it: no mode button usable, a mode choice refused, no tab bar.
    void expect_gated() {
        EXPECT_TRUE(pump_until([&] { return app().overlay.check_overlay_gate_active; }, 5000));
        for (const std::string_view name : names::MODE_BUTTONS) {
            ASSERT_NE(find(name), nullptr) << name;
            EXPECT_FALSE(find(name)->isEnabled()) << name;
        }
        const std::string mode = app().tournament.main_menu_mode;
        app().select_main_menu_mode("tournament");
        EXPECT_EQ(app().tournament.main_menu_mode, mode);
        EXPECT_FALSE(app().main_window.presenter->content()->top_bar_shown());
    }

    // A pre-launch taken back: the overlay file disarmed, no status, no session, no game, the gate up.
    void expect_rolled_back() {
        EXPECT_EQ(overlay_setting("SESSION_MODE"), "idle");
        EXPECT_EQ(overlay_setting("SESSION_ACTIVE"), "0");
        EXPECT_EQ(app().overlay.check_overlay_status_key, "");
        EXPECT_EQ(app().overlay.check_overlay_status.get(), "");
        EXPECT_FALSE(app().overlay.check_overlay_launch_active);
        EXPECT_FALSE(app().launch.prelaunch_steam_check_in_progress);
        EXPECT_FALSE(app().tournament.current_session_key);
        EXPECT_TRUE(world().events("game", "start").empty());
        expect_gated();
    }

    bool profile_flag_on_disk() const {
        const json profile = json::parse(read_file(sandbox.cfg.get_local_profile_path()), nullptr, false);
        return profile.is_object() && profile.value("overlay_setup_completed", false);
    }
    std::string saved_mode() const {
        const auto saved = quelvar::progress::read_protected_json(sandbox.cfg.get_progress_file_path());
        return saved.data ? saved.data->value("main_menu_mode", std::string()) : std::string();
    }
    std::string overlay_setting(const std::string& key) const {
        const auto settings = quelvar::race_config::read_key_value_settings(sandbox.cfg.MOD_SETTINGS);
        const auto found = settings.find(key);
        return found == settings.end() ? std::string("<missing>") : found->second;
    }
    int success_sounds() const {
        int n = 0;
        for (const auto& call : recorder->calls) n += call.file.filename() == "app_reward.wav";
        return n;
    }
    std::size_t info_boxes() {
        std::size_t n = 0;
        for (const std::string& box : sandbox.boxes.lines()) n += box.starts_with(app().tr("check_overlay_title") + " | ");
        return n;
    }

    quelvar::ui::RecordingSoundBackend* recorder = nullptr;
};

TEST_F(OverlaySetupRoad, FirstStartSavesTheLayoutClosesTheGameOnceAndDoneOpensTheAcademy) {
    play(json::array({saves_layout(1500)}));
    start_program();
    expect_gated();

    press_set_up();
    // What the game found: the overlay armed for the set-up, one practice session with a hot lap.
    ASSERT_TRUE(world().wait_for_event("game", "overlay_setup_session"));
    EXPECT_EQ(quelvar::testing::describe_setup_session(world().events("game", "overlay_setup_session").front()),
              quelvar::testing::kArmedSetUpPractice);
    EXPECT_TRUE(world().events("game", "race_started_written").empty());
    EXPECT_TRUE(app().overlay.check_overlay_launch_active);
    EXPECT_FALSE(profile_flag_on_disk());

    // The player saves the layout: the status says so while the game is closed.
    ASSERT_TRUE(pump_until([&] { return app().overlay.check_overlay_status_key == "check_overlay_saved_waiting"; },
                           20000))
        << log.text();
    EXPECT_EQ(app().overlay.check_overlay_status.get(), app().tr("check_overlay_saved_waiting"));
    EXPECT_TRUE(world().wait_for_event("game", "setup_saved_written"));
    wait_for_the_session_end();
    pump_events(1500);  // later polls and the exit notice must not end the session again

    EXPECT_EQ(world().events("game", "sigterm").size(), 1u);
    EXPECT_EQ(log.count("Check overlay session finished saved="), 1u) << log.text();
    EXPECT_TRUE(log.contains("Check overlay session finished saved=True"));
    EXPECT_TRUE(world().events("game", "result_written").empty());
    // Saved before the player confirms; the gate waits for the done step.
    EXPECT_TRUE(profile_flag_on_disk());
    EXPECT_TRUE(app().overlay.check_overlay_setup_saved);
    EXPECT_TRUE(app().overlay.check_overlay_gate_active);
    EXPECT_EQ(app().overlay.check_overlay_status_key, "");
    EXPECT_EQ(app().overlay.check_overlay_status.get(), "");
    EXPECT_EQ(success_sounds(), 1);
    EXPECT_EQ(overlay_setting("SESSION_ACTIVE"), "0");
    EXPECT_EQ(info_boxes(), 0u);

    app().complete_check_overlay_setup();
    EXPECT_FALSE(app().overlay.check_overlay_gate_active);
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
    EXPECT_EQ(saved_mode(), "academy");
    for (const std::string_view name : names::MODE_BUTTONS) EXPECT_TRUE(find(name)->isEnabled()) << name;
    expect_the_road_left_nothing_behind();
}

TEST_F(OverlaySetupRoad, QuittingWithoutSavingTellsThePlayerAndKeepsTheGate) {
    play(json::array({quits_unsaved(1500)}));
    start_program();
    expect_gated();
    press_set_up();
    wait_for_the_session_end();

    const std::string box = box_titled(app().tr("check_overlay_title"));
    EXPECT_NE(box.find(app().tr("check_overlay_not_saved")), std::string::npos) << box;
    EXPECT_EQ(info_boxes(), 1u);
    EXPECT_EQ(app().overlay.check_overlay_status_key, "check_overlay_not_saved");
    EXPECT_FALSE(app().overlay.check_overlay_setup_saved);
    EXPECT_TRUE(world().events("game", "sigterm").empty()) << "nothing asked an unsaved game to close";
    EXPECT_TRUE(log.contains("Check overlay session finished saved=False"));
    EXPECT_FALSE(profile_flag_on_disk());
    EXPECT_EQ(success_sounds(), 0);
    // Done does nothing yet; the window stays held.
    app().complete_check_overlay_setup();
    expect_gated();
    expect_the_road_left_nothing_behind();
}

TEST_F(OverlaySetupRoad, AnUnsavedRepeatOnACompletedProfileIsQuiet) {
    play(json::array({saves_layout(800), quits_unsaved(1500)}));
    start_program();
    expect_gated();
    press_set_up();
    wait_for_the_session_end();
    ASSERT_TRUE(profile_flag_on_disk());

    // The repeat session, left without saving: still saved, no status, no box.
    press_set_up();
    EXPECT_TRUE(app().overlay.check_overlay_setup_saved) << "a repeat starts in the saved look";
    wait_for_the_session_end();
    pump_events(500);
    EXPECT_TRUE(app().overlay.check_overlay_setup_saved);
    EXPECT_EQ(app().overlay.check_overlay_status_key, "");
    EXPECT_EQ(info_boxes(), 0u) << boxes_text();
    EXPECT_EQ(log.count("Check overlay session finished saved="), 2u);
    EXPECT_EQ(success_sounds(), 1);
    EXPECT_TRUE(app().overlay.check_overlay_gate_active);
    app().complete_check_overlay_setup();
    EXPECT_FALSE(app().overlay.check_overlay_gate_active);
    expect_the_road_left_nothing_behind();
}

TEST_F(OverlaySetupRoad, SteamNotReadyRollsThePreLaunchBack) {
    play(json::array({saves_layout(800)}));
    start_program();
    expect_gated();
    // The player's Steam has gone, and the registry no longer names one that could be started.
    ::kill(steam->pid(), SIGKILL);
    steam->wait();
    write_file(world().registry_file(),
               json({{"HKCU\\Software\\Valve\\Steam", {{"SteamExe", (root() / "no_steam.exe").string()}}}}).dump());
    app().launch_check_overlay_setup();

    const std::string box = box_titled(app().tr("msgbox_error_title"));
    EXPECT_NE(box.find(app().tr("msgbox_steam_not_ready")), std::string::npos) << box;
    expect_rolled_back();
    // The player starts Steam again before leaving.
    steam = world().start_steam();
    ASSERT_TRUE(world().wait_for_event("steam", "logged_in", 2));
    expect_the_road_left_nothing_behind();
}

// Once the overlay file is armed, a launch that fails before the Steam check takes everything
// back, not only the box: here the race context refuses an AI aggression that is no number.
TEST_F(OverlaySetupRoad, AnErrorAfterTheOverlayIsArmedTakesThePreLaunchBack) {
    play(json::array({saves_layout(800)}));
    json balance = json::parse(read_file(sandbox.assets / "balance_settings.json"));
    balance["ai_aggression"] = "fierce";
    write_file(sandbox.assets / "balance_settings.json", balance.dump(4));
    start_program();
    expect_gated();
    app().launch_check_overlay_setup();

    const std::string box = box_titled(app().tr("msgbox_error_title"));
    EXPECT_NE(box.find("ai_aggression"), std::string::npos) << box;
    EXPECT_EQ(log.count("Check overlay launch failed: "), 1u) << log.text();
    EXPECT_TRUE(log.contains("Lua settings saved.")) << "the overlay file was written first";
    expect_rolled_back();
    expect_the_road_left_nothing_behind();
}

TEST_F(OverlaySetupRoad, ARestartAfterTheSaveButBeforeDoneOpensWithoutTheGate) {
    play(json::array({saves_layout(800)}));
    start_program();
    expect_gated();
    press_set_up();
    wait_for_the_session_end();
    ASSERT_TRUE(app().overlay.check_overlay_gate_active);

    start_program();
    pump_events(1200);  // past the start-up's check
    EXPECT_FALSE(app().overlay.check_overlay_gate_active);
    EXPECT_TRUE(app().is_overlay_setup_completed());
    for (const std::string_view name : names::MODE_BUTTONS) EXPECT_TRUE(find(name)->isEnabled()) << name;
    app().select_main_menu_mode("tournament");
    EXPECT_EQ(app().tournament.main_menu_mode, "tournament");
    expect_the_road_left_nothing_behind();
}

}  // namespace
