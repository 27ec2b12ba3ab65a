// Submit on the competition screen after a restart: the screen is built only when it is first
// shown, long after the career was loaded, and its button must then say what the career holds:
// lit for an eligible result not sent yet, dark for one the backend has already accepted,
// whether the program starts on the competition screen or the player opens it by its tab.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/competition_gate.h"
#include "fixtures/qt_app.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/competition/object_names.h"
#include "ui/widgets/mode_tab_bar.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_competition_submit_after_restart {

using nlohmann::ordered_json;
using quelvar::testing::main_window_hub::pump_events;
namespace names = quelvar::ui::competition_screen::names;
namespace mw_names = quelvar::ui::main_window::names;

class CompetitionSubmitAfterRestart : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        MainWindowHub::SetUp();
        switch_competition_on();
    }
    void TearDown() override { quelvar::config::override_competition_enabled_for_test(std::nullopt); }

    // A run before that finished an eligible Pro result and, when `accepted`, had it accepted;
    // it closes on the screen `last_mode`.
    void first_run(bool accepted, const std::string& last_mode) {
        start();
        const std::string mode = app().competition.competition_spin_mode;
        const ordered_json result = {{"preset_id", "pro"},     {"mode_id", mode},
                                     {"score", 66},            {"time_seconds", 2800.0},
                                     {"restarts", 0},          {"finished_at", "2025-03-01T18:00:00"},
                                     {"whitelist_mode", "default"}};
        app().set_completed_tournament_for_preset("pro", result);
        app().set_last_competition_submissions_by_mode_for_preset(
            "pro", accepted ? ordered_json{{mode,
                                            {{"id", "s1"},
                                             {"status", "accepted"},
                                             {"youtube_channel_id", "UCme"},
                                             {"result", result}}}}
                            : ordered_json::object());
        app().tournament.main_menu_mode = last_mode;
        app().save_tournament();
    }
};

TEST_F(CompetitionSubmitAfterRestart, SubmitSaysWhatTheLoadedCareerHolds) {
    const struct {
        const char* what;
        bool accepted;
        bool start_on_competition;  // else the player opens it: Tournament, then its Competition tab
    } cases[] = {
        {"accepted, started on the screen", true, true},
        {"accepted, opened by its tab", true, false},
        {"not sent, started on the screen", false, true},
        {"not sent, opened by its tab", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(first_run(c.accepted, c.start_on_competition ? "competition" : "tournament"));
        start();
        if (!c.start_on_competition) {
            click(mw_names::MODE_BUTTON_TOURNAMENT);
            wait_uncovered();
            click_control(quelvar::ui::MODE_TAB_COMPETITION_NAME);
        }
        wait_uncovered();
        ASSERT_EQ(app().tournament.main_menu_mode, "competition");
        ASSERT_TRUE(app().is_current_preset_result_already_submitted() == c.accepted);
        QPushButton* submit = find(names::SUBMIT_BUTTON);
        ASSERT_NE(submit, nullptr);
        ASSERT_TRUE(submit->isVisible());
        // What the player sees once the screen is up, before any later refresh could mend it.
        EXPECT_EQ(submit->isEnabled(), !c.accepted);
        pump_events(300);
        EXPECT_EQ(submit->isEnabled(), !c.accepted) << "after the show's own follow-ups";
        if (c.accepted && c.start_on_competition)
            quelvar::testing::save_to_gallery(root(), "competition_screen_accepted_after_restart");
    }
}

}  // namespace test_competition_submit_after_restart
