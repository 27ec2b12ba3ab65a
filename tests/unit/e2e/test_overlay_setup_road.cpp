// The first start of a profile whose overlay was never set up, played on the main road's world
// by clicks on the window: the window held by the gate, the practice session through the real
// launch pipeline with the fake game playing the overlay, the saved layout that closes the game
// once, the profile flag stored before the player confirms, and the done button that opens the
// academy; then the ways it goes otherwise. Once the program is up, the player only clicks
// widgets (the set-up screen's buttons, the menu's mode buttons, each box's own button); hub
// state and files are only read. Every case ends with the main road's proof.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "app/screens/main_window/main_window_presenter.h"
#include "fixtures/main_road.h"
#include "fixtures/qt_app.h"
#include "services/progress/storage.h"
#include "services/race_config/overlay_settings.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/sound.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/overlay_setup/object_names.h"
#include "ui/widgets/mode_tab_bar.h"

namespace {

namespace fs = std::filesystem;
namespace names = quelvar::ui::main_window::names;
namespace setup_names = quelvar::ui::overlay_setup::names;
using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::save_to_gallery;
using quelvar::testing::write_file;

// A game in which the player saves the overlay's layout `saved_ms` in and would stay until
// `end_ms`, unless closed first.
json saves_layout(int saved_ms, int end_ms = 30000) {
    return {{"overlay", {{"setup_saved_after_ms", saved_ms}}},
            {"end", {{"after_ms", end_ms}, {"how", "exit"}, {"code", 0}}}};
}
// The same, in a game that stays up when asked to close and ends on its own `end_ms` in.
json saves_layout_and_stays(int saved_ms, int end_ms) {
    json run = saves_layout(saved_ms, end_ms);
    run["on_sigterm"] = "ignore";
    return run;
}
// A game the player leaves `end_ms` in without saving anything.
json quits_unsaved(int end_ms) { return {{"end", {{"after_ms", end_ms}, {"how", "exit"}, {"code", 0}}}}; }

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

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
        // The player reads each box and clicks its button.
        sandbox.boxes.hand_to = [](quelvar::ui::MessageDialog& box) {
            QPushButton* button = box.primary_button();
            ASSERT_NE(button, nullptr) << box.windowTitle().toStdString();
            ASSERT_TRUE(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        };
        open_road(false);
    }
    void TearDown() override {
        sandbox.hub.reset();
        quelvar::ui::install_app_sound(nullptr);
    }

    void play(const json& runs) {
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", runs}}}});
    }

    // ------------------------------------------------------------ the window as the player sees it

    QWidget* find(std::string_view name) { return sandbox.hub->root()->findChild<QWidget*>(q(name)); }
    std::string label_text(std::string_view name) {
        auto* label = qobject_cast<QLabel*>(find(name));
        return label ? label->text().toStdString() : "<no label " + std::string(name) + ">";
    }
    std::string button_text(std::string_view name) {
        auto* button = qobject_cast<QPushButton*>(find(name));
        return button ? button->text().toStdString() : "<no button " + std::string(name) + ">";
    }
    bool visible(std::string_view name) {
        QWidget* widget = find(name);
        return widget && widget->isVisible();
    }
    // A player's click on the widget of that name; it must be on screen to be clicked.
    void click(std::string_view name) {
        QWidget* widget = find(name);
        ASSERT_NE(widget, nullptr) << name;
        ASSERT_TRUE(widget->isVisible()) << name;
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    std::string tr(std::string_view key) { return app().tr(key); }
    quelvar::ui::main_window::ContentColumn& content() { return *app().main_window.presenter->content(); }

    // The set-up screen's button: the session's game is up.
    void click_set_up() {
        const std::size_t started = world().events("game", "start").size();
        ASSERT_NO_FATAL_FAILURE(click(setup_names::START_BUTTON));
        ASSERT_TRUE(pump_until([&] { return world().events("game", "start").size() > started; }, 20000))
            << boxes_text() << log.text();
    }
    void wait_for_the_session_end() {
        EXPECT_TRUE(pump_until([&] { return !app().overlay.check_overlay_launch_active; }, 30000)) << log.text();
        wait_until_the_race_is_over();
    }

    void expect_mode_buttons_enabled(bool enabled) {
        for (const std::string_view name : names::MODE_BUTTONS) {
            ASSERT_NE(find(name), nullptr) << name;
            EXPECT_EQ(find(name)->isEnabled(), enabled) << name;
        }
    }
    // The window as the gate holds it: only the set-up screen, no mode button usable (a click on
    // one changes nothing), no tab bar.
    void expect_gated() {
        EXPECT_TRUE(pump_until([&] { return content().is_raised("check_overlay"); }, 5000));
        EXPECT_TRUE(visible(setup_names::SCREEN));
        expect_mode_buttons_enabled(false);
        const std::string mode = app().tournament.main_menu_mode;
        ASSERT_NO_FATAL_FAILURE(click(names::MODE_BUTTON_TOURNAMENT));
        pump_events(100);
        EXPECT_EQ(app().tournament.main_menu_mode, mode);
        EXPECT_TRUE(content().is_raised("check_overlay"));
        EXPECT_FALSE(visible(quelvar::ui::MODE_TAB_BAR_NAME));
    }
    // The set-up screen's look: its status line, and whether the success line and Done show.
    void expect_screen(const std::string& status, bool saved) {
        EXPECT_EQ(label_text(setup_names::STATUS), status);
        EXPECT_EQ(visible(setup_names::SUCCESS), saved);
        EXPECT_EQ(visible(setup_names::DONE_BUTTON), saved);
        EXPECT_EQ(button_text(setup_names::START_BUTTON),
                  tr(saved ? "check_overlay_repeat" : "check_overlay_setup"));
    }

    // A pre-launch taken back: the overlay file disarmed, no status, no session, no game, the gate up.
    void expect_rolled_back() {
        EXPECT_EQ(overlay_setting("SESSION_MODE"), "idle");
        EXPECT_EQ(overlay_setting("SESSION_ACTIVE"), "0");
        EXPECT_EQ(app().overlay.check_overlay_status_key, "");
        expect_screen("", false);
        EXPECT_FALSE(app().overlay.check_overlay_launch_active);
        EXPECT_FALSE(app().launch.prelaunch_steam_check_in_progress);
        EXPECT_FALSE(app().tournament.current_session_key);
        EXPECT_TRUE(world().events("game", "start").empty());
        expect_gated();
    }

    // Every box was handed to the player and closed by the click on its button.
    void expect_boxes_clicked() {
        for (const auto& box : sandbox.boxes.seen) {
            EXPECT_TRUE(box.handed) << box.line();
            EXPECT_TRUE(box.closed_by_hand) << box.line();
        }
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
    expect_screen("", false);
    auto* example = qobject_cast<QLabel*>(find(setup_names::EXAMPLE_LABEL));
    ASSERT_NE(example, nullptr);
    EXPECT_FALSE(example->pixmap().isNull()) << "the shipped example picture, not its notice";

    ASSERT_NO_FATAL_FAILURE(click_set_up());
    // What the game found: the overlay armed for the set-up, one practice session with a hot lap.
    ASSERT_TRUE(world().wait_for_event("game", "overlay_setup_session"));
    EXPECT_EQ(quelvar::testing::describe_setup_session(world().events("game", "overlay_setup_session").front()),
              quelvar::testing::kArmedSetUpPractice);
    EXPECT_TRUE(world().events("game", "race_started_written").empty());
    EXPECT_FALSE(profile_flag_on_disk());
    // The window waits under its cover while the player is in the game; a set-up session is no
    // race and gives no result, and the cover does not say otherwise.
    ASSERT_TRUE(pump_until([&] { return label_text(names::WAITING_LABEL) == tr("overlay_in_game"); }, 20000))
        << label_text(names::WAITING_LABEL);
    EXPECT_TRUE(visible(names::WAITING_OVERLAY));
    const QString cover = q(label_text(names::WAITING_LABEL)).toLower();
    for (const char* word : {"race", "result"})
        EXPECT_FALSE(cover.contains(QLatin1String(word))) << cover.toStdString();
    EXPECT_FALSE(save_to_gallery(*sandbox.hub->root(), "overlay_setup_road_in_game").empty());

    // The player saves the layout: the status line says so while the game is closed.
    ASSERT_TRUE(pump_until([&] { return label_text(setup_names::STATUS) == tr("check_overlay_saved_waiting"); },
                           20000))
        << label_text(setup_names::STATUS) << "\n" << log.text();
    EXPECT_TRUE(world().wait_for_event("game", "setup_saved_written"));
    wait_for_the_session_end();
    pump_events(1500);  // later polls and the exit notice must not end the session again

    EXPECT_EQ(world().events("game", "sigterm").size(), 1u);
    EXPECT_EQ(log.count("Check overlay session finished saved="), 1u) << log.text();
    EXPECT_TRUE(log.contains("Check overlay session finished saved=True"));
    EXPECT_TRUE(world().events("game", "result_written").empty());
    // Saved before the player confirms; the window stays held until Done.
    EXPECT_TRUE(profile_flag_on_disk());
    expect_screen("", true);
    EXPECT_EQ(label_text(setup_names::SUCCESS), tr("check_overlay_success"));
    expect_gated();
    EXPECT_EQ(success_sounds(), 1);
    EXPECT_EQ(overlay_setting("SESSION_ACTIVE"), "0");
    EXPECT_EQ(info_boxes(), 0u) << boxes_text();
    EXPECT_FALSE(save_to_gallery(*sandbox.hub->root(), "overlay_setup_road_saved").empty());

    ASSERT_NO_FATAL_FAILURE(click(setup_names::DONE_BUTTON));
    pump_until([&] { return !content().is_raised("check_overlay"); }, 5000);
    EXPECT_FALSE(content().is_raised("check_overlay"));
    EXPECT_TRUE(content().is_raised("academy"));
    EXPECT_FALSE(content().placeholder_shown());
    EXPECT_TRUE(pump_until([&] { return !content().cover_shown(); }, 5000));
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
    EXPECT_EQ(saved_mode(), "academy");
    expect_mode_buttons_enabled(true);
    EXPECT_FALSE(app().overlay.check_overlay_gate_active);
    EXPECT_FALSE(save_to_gallery(*sandbox.hub->root(), "overlay_setup_road_done").empty());
    expect_the_road_left_nothing_behind();
}

// A game slow to obey the close is asked once, not at every look at the overlay's report, and
// its own exit ends the session once.
TEST_F(OverlaySetupRoad, AGameThatStaysAfterTheCloseIsAskedOnlyOnce) {
    play(json::array({saves_layout_and_stays(800, 8000)}));
    start_program();
    expect_gated();
    ASSERT_NO_FATAL_FAILURE(click_set_up());
    ASSERT_TRUE(pump_until([&] { return !world().events("game", "sigterm_ignored").empty(); }, 20000)) << log.text();
    wait_for_the_session_end();
    pump_events(1500);

    EXPECT_EQ(world().events("game", "sigterm_ignored").size(), 1u);
    EXPECT_EQ(log.count("Check overlay session finished saved="), 1u) << log.text();
    EXPECT_TRUE(log.contains("Check overlay session finished saved=True"));
    EXPECT_TRUE(profile_flag_on_disk());
    expect_screen("", true);
    EXPECT_EQ(success_sounds(), 1);
    expect_the_road_left_nothing_behind();
}

TEST_F(OverlaySetupRoad, QuittingWithoutSavingTellsThePlayerAndKeepsTheGate) {
    play(json::array({quits_unsaved(1500)}));
    start_program();
    expect_gated();
    ASSERT_NO_FATAL_FAILURE(click_set_up());
    wait_for_the_session_end();

    const std::string box = box_titled(app().tr("check_overlay_title"));
    EXPECT_NE(box.find(app().tr("check_overlay_not_saved")), std::string::npos) << box;
    EXPECT_EQ(info_boxes(), 1u) << boxes_text();
    expect_boxes_clicked();
    expect_screen(tr("check_overlay_not_saved"), false);
    EXPECT_TRUE(world().events("game", "sigterm").empty()) << "nothing asked an unsaved game to close";
    EXPECT_TRUE(log.contains("Check overlay session finished saved=False"));
    EXPECT_FALSE(profile_flag_on_disk());
    EXPECT_EQ(success_sounds(), 0);
    expect_gated();
    expect_the_road_left_nothing_behind();
}

TEST_F(OverlaySetupRoad, AnUnsavedRepeatOnACompletedProfileIsQuiet) {
    play(json::array({saves_layout(800), quits_unsaved(1500)}));
    start_program();
    expect_gated();
    ASSERT_NO_FATAL_FAILURE(click_set_up());
    wait_for_the_session_end();
    ASSERT_TRUE(profile_flag_on_disk());
    expect_screen("", true);

    // The repeat session, left without saving: still the saved look, no status, no box.
    ASSERT_NO_FATAL_FAILURE(click_set_up());
    EXPECT_TRUE(visible(setup_names::DONE_BUTTON)) << "a repeat starts in the saved look";
    wait_for_the_session_end();
    pump_events(500);
    expect_screen("", true);
    EXPECT_EQ(app().overlay.check_overlay_status_key, "");
    EXPECT_EQ(info_boxes(), 0u) << boxes_text();
    EXPECT_EQ(log.count("Check overlay session finished saved="), 2u);
    EXPECT_EQ(success_sounds(), 1);
    EXPECT_TRUE(profile_flag_on_disk());
    expect_gated();

    ASSERT_NO_FATAL_FAILURE(click(setup_names::DONE_BUTTON));
    expect_mode_buttons_enabled(true);
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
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
    ASSERT_NO_FATAL_FAILURE(click(setup_names::START_BUTTON));

    const std::string box = box_titled(app().tr("msgbox_error_title"));
    EXPECT_NE(box.find(app().tr("msgbox_steam_not_ready")), std::string::npos) << box;
    expect_boxes_clicked();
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
    ASSERT_NO_FATAL_FAILURE(click(setup_names::START_BUTTON));

    const std::string box = box_titled(app().tr("msgbox_error_title"));
    EXPECT_NE(box.find("ai_aggression"), std::string::npos) << box;
    expect_boxes_clicked();
    EXPECT_EQ(log.count("Check overlay launch failed: "), 1u) << log.text();
    EXPECT_TRUE(log.contains("Lua settings saved.")) << "the overlay file was written first";
    expect_rolled_back();
    expect_the_road_left_nothing_behind();
}

TEST_F(OverlaySetupRoad, ARestartAfterTheSaveButBeforeDoneOpensWithoutTheGate) {
    play(json::array({saves_layout(800)}));
    start_program();
    expect_gated();
    ASSERT_NO_FATAL_FAILURE(click_set_up());
    wait_for_the_session_end();
    expect_screen("", true);
    expect_mode_buttons_enabled(false);

    start_program();
    pump_events(1200);  // past the start-up's check
    expect_mode_buttons_enabled(true);
    EXPECT_FALSE(content().is_raised("check_overlay"));
    ASSERT_NO_FATAL_FAILURE(click(names::MODE_BUTTON_TOURNAMENT));
    EXPECT_TRUE(pump_until([&] { return app().tournament.main_menu_mode == "tournament"; }, 5000));
    EXPECT_TRUE(content().is_raised("tournament"));
    expect_the_road_left_nothing_behind();
}

}  // namespace
