// The overlay set-up gate's operations on the application object without a game: the start-up
// check, the guards that stop the set-up button silently, a lesson without its race, the done
// step before anything was saved, and the developer's skip.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/app_sandbox.h"
#include "services/rules/generated.h"
#include "ui/foundation/sound.h"

namespace {

using nlohmann::json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// Puts a recording backend behind the application's sound, starts the hub with a small English
// localization and then runs the gate check, so each test begins with the gate already decided.
// The log capture lives as long as the test and therefore also holds the lines from the start.
class OverlaySetupGateHub : public HubTest {
protected:
    void SetUp() override {
        write_file(sandbox.box.root / "sounds" / "app_reward.wav", "sound");
        auto backend = std::make_unique<quelvar::ui::RecordingSoundBackend>();
        // The plain pointer has to be taken before the move below, which hands the backend over to
        // the application's sound and leaves this unique_ptr empty.
        recorder = backend.get();
        quelvar::ui::install_app_sound(std::make_unique<quelvar::ui::AppSound>(
            std::move(backend), sandbox.box.root / "sounds", sandbox.box.root / "none.json"));
        sandbox.write_localization(R"({"en": {"msgbox_error_title": "Error",
            "msgbox_launch_failed": "Launch failed: {error}", "check_overlay_title": "Overlay setup"}})");
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        // Other tests run games of their own beside this one: only this sandbox's count.
        sandbox.env.set("QUELVAR_TEST_PROCESS_ROOT", sandbox.box.root.path().string());
        sandbox.start_hub();
        // Called again by the first test after a second start, because the gate is decided from
        // the profile of the hub that is running.
        app().ensure_overlay_setup_gate();
    }
    void TearDown() override {
        // The hub goes first, while the sound is still installed. Removing the sound destroys the
        // recorder, so the pointer to it must not be used after this.
        sandbox.hub.reset();
        quelvar::ui::install_app_sound(nullptr);
    }
    bool profile_flag_on_disk() const {
        // With exceptions off, text that cannot be parsed gives a discarded value, which is not an
        // object, so a damaged profile reads as false.
        const json profile = json::parse(read_file(sandbox.cfg.get_local_profile_path()), nullptr, false);
        return profile.is_object() && profile.value("overlay_setup_completed", false);
    }

    // Not owned: valid from SetUp until TearDown takes the sound away.
    quelvar::ui::RecordingSoundBackend* recorder = nullptr;
    LogCapture log;
};

TEST_F(OverlaySetupGateHub, AFreshProfileRaisesTheGateAndACompletedOneDoesNot) {
    EXPECT_TRUE(app().overlay.check_overlay_gate_active);
    write_file(sandbox.cfg.get_local_profile_path(), R"({"overlay_setup_completed": true})");
    // The completed flag was written to the disk behind the running hub's back, so a new hub has
    // to load it before the gate is checked again.
    sandbox.start_hub();
    app().ensure_overlay_setup_gate();
    EXPECT_FALSE(app().overlay.check_overlay_gate_active);
}

TEST_F(OverlaySetupGateHub, TheSetUpButtonDoesNothingWhileAnotherLaunchIsUnderWay) {
    // The flag points into the running hub, so the cases are only valid as long as that hub is not
    // replaced.
    struct Case {
        const char* name;
        bool* flag;
    };
    for (const Case& c : {Case{"a Steam check", &app().launch.prelaunch_steam_check_in_progress},
                          Case{"a stage start", &app().launch.pending_stage_start},
                          Case{"a race result", &app().tournament.awaiting_race_result}}) {
        *c.flag = true;
        // Exactly one flag is set around the call, so each case shows that its own guard is enough
        // to stop the launch.
        app().launch_check_overlay_setup();
        *c.flag = false;
        // Stopping silently means all three: no status for the screen, no message box and no line
        // in the log.
        EXPECT_EQ(app().overlay.check_overlay_status_key, "") << c.name;
        EXPECT_TRUE(boxes().empty()) << c.name;
        EXPECT_FALSE(log.contains("Check overlay")) << c.name;
    }
}

TEST_F(OverlaySetupGateHub, ALessonWithoutItsRaceIsReportedAndChangesNothing) {
    // No catalogue in this sandbox's assets: the placeholder lessons have no race.
    app().launch_check_overlay_setup();
    EXPECT_EQ(log.count("Check overlay launch failed: Academy lesson_02 race config is missing"), 1u) << log.text();
    ASSERT_EQ(boxes().size(), 1u);
    // The reason takes the place of {error} in the localized text, so the player sees the same
    // words as the log.
    EXPECT_EQ(boxes()[0], "Error | Launch failed: Academy lesson_02 race config is missing");
    EXPECT_EQ(app().overlay.check_overlay_status_key, "");
    // The launch stops before a session key is set, so nothing is left to clean up.
    EXPECT_FALSE(app().tournament.current_session_key);
}

TEST_F(OverlaySetupGateHub, DoneBeforeASavedLayoutKeepsTheGate) {
    // The mode is put back at the end. In between it is tournament, so an unwanted switch to the
    // academy would be seen.
    const std::string mode = app().tournament.main_menu_mode;
    app().tournament.main_menu_mode = "tournament";
    app().complete_check_overlay_setup();
    EXPECT_TRUE(app().overlay.check_overlay_gate_active);
    EXPECT_EQ(app().tournament.main_menu_mode, "tournament");
    app().tournament.main_menu_mode = mode;
}

#if QUELVAR_DEV_TOOLS_BUILT
TEST_F(OverlaySetupGateHub, TheDeveloperSkipStoresTheFlagPlaysTheSoundAndOpensTheAcademy) {
    // The tools have to be switched on in the configuration as well; being built in is only the
    // condition for this test to exist.
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    app().tournament.main_menu_mode = "tournament";
    app().cheat_skip_overlay_setup_gate();
    // Read from the file and not from memory, so the skip has to have saved the profile, not just
    // lowered the gate.
    EXPECT_TRUE(profile_flag_on_disk());
    EXPECT_FALSE(app().overlay.check_overlay_gate_active);
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
    EXPECT_EQ(log.count("Overlay setup gate skipped by dev cheat"), 1u);
    int sounds = 0;
    // The comparison adds 1 for a match and 0 otherwise, so other sounds may play, but the reward
    // must play exactly once.
    for (const auto& call : recorder->calls) sounds += call.file.filename() == "app_reward.wav";
    EXPECT_EQ(sounds, 1);
}
#endif

}  // namespace
