// The player's configuration has no developer control: over the real window every screen is
// built without its developer controls and the operations behind them refuse, leaving the
// career file as it was; in the developer's configuration the same controls are there and a
// click on one does its work.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QPushButton>
#include <QTest>

#include "fixtures/log_capture.h"
#include "services/rules/generated.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/academy/object_names.h"
#include "ui/screens/achievements/object_names.h"
#include "ui/screens/high_stakes/object_names.h"
#include "ui/screens/knockout/object_names.h"
#include "ui/screens/overlay_setup/object_names.h"
#include "ui/screens/tournament/object_names_status.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_player_configuration {

using quelvar::app::QuelvarApp;
using quelvar::testing::LogCapture;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::testing::main_window_hub::pump_until;
using quelvar::testing::main_window_hub::qname;

// A developer control: the mode whose screen holds it (empty: the menu column), its object
// name, and the operation behind it as the control calls it.
struct DeveloperControl {
    // Put into the trace of every check, since several rows share an operation and a failure could
    // not be told apart by that name alone.
    const char* label;
    const char* mode;
    std::string object_name;
    // Must match the name in the refusal log line to the letter, as the player's test counts lines
    // built from this text.
    const char* operation;
    std::function<void(QuelvarApp&)> call;
    // Rows with false have only the presence of their control checked in the developer's test;
    // they are never clicked there.
    bool saves;  // a click in the developer's configuration writes the career file
};

// Both tests over the whole table walk these rows in order against one running application, so
// what an earlier row changes is still there for the later ones. Keep a reset behind the rows that
// give it something to undo.
std::vector<DeveloperControl> developer_controls() {
    namespace kn = quelvar::ui::knockout::names;
    namespace hn = quelvar::ui::high_stakes::names;
    namespace an = quelvar::ui::academy_screen::names;
    namespace achn = quelvar::ui::achievements_screen::names;
    namespace mwn = quelvar::ui::main_window::names;
    std::vector<DeveloperControl> rows = {
        {"knockout +50k cr", "knockout", std::string(kn::CHEAT_PLUS_50K), "apply_knockout_credits_cheat",
         [](QuelvarApp& a) { a.apply_knockout_credits_cheat(50000); }, true},
        {"knockout +500k cr", "knockout", std::string(kn::CHEAT_PLUS_500K), "apply_knockout_credits_cheat",
         [](QuelvarApp& a) { a.apply_knockout_credits_cheat(500000); }, true},
        {"knockout next stage", "knockout", std::string(kn::CHEAT_NEXT_STAGE), "apply_knockout_next_stage_cheat",
         [](QuelvarApp& a) { a.apply_knockout_next_stage_cheat(); }, false},
        {"high stakes +5k", "high_stakes", hn::keyed(hn::CHEAT_BUTTON_PREFIX, "plus_small"),
         "apply_high_stakes_cheat_action", [](QuelvarApp& a) { a.apply_high_stakes_cheat_action("plus_small"); }, true},
        {"high stakes balance step", "high_stakes", hn::keyed(hn::CHEAT_BUTTON_PREFIX, "plus_large"),
         "adjust_high_stakes_balance_by_cheat", [](QuelvarApp& a) { a.adjust_high_stakes_balance_by_cheat(10000); },
         true},
        // After the steps above, the reset has a balance to take back.
        {"high stakes reset HS", "high_stakes", hn::keyed(hn::CHEAT_BUTTON_PREFIX, "reset"),
         "reset_high_stakes_progress", [](QuelvarApp& a) { a.reset_high_stakes_progress(); }, true},
        {"academy reset", "academy", std::string(an::RESET_BUTTON), "reset_academy_progress",
         [](QuelvarApp& a) { a.reset_academy_progress(); }, false},  // asks first
        {"academy skip lesson", "academy", std::string(an::SKIP_BUTTON), "cheat_complete_current_academy_lesson",
         [](QuelvarApp& a) { a.cheat_complete_current_academy_lesson(); }, true},
        {"achievements +1 Clean", "achievements", achn::developer_button("gentleman"), "apply_clean_tournament_cheat",
         [](QuelvarApp& a) { a.apply_clean_tournament_cheat(); }, true},
        {"achievements +1 Finish", "achievements", achn::developer_button("top_step"),
         "apply_top_step_first_place_cheat", [](QuelvarApp& a) { a.apply_top_step_first_place_cheat(); }, true},
        {"menu Sync content", "", std::string(mwn::SYNC_BUTTON), "sync_whitelist",
         [](QuelvarApp& a) { a.sync_whitelist(); }, false},
    };
#if QUELVAR_DEV_TOOLS_BUILT
    namespace tn = quelvar::ui::tournament::names;
    namespace on = quelvar::ui::overlay_setup::names;
    // Added only in builds that have the developer tools compiled in.
    rows.push_back({"tournament Cheat result", "tournament", std::string(tn::FAKE_RESULT_BUTTON),
                    "generate_tournament_test_result", [](QuelvarApp& a) { a.generate_tournament_test_result(); },
                    true});
    // The gate's button is clicked in a test of its own; the table's click test passes over this
    // row, while the player's test still checks that the button is missing and the call refused.
    rows.push_back({"overlay gate skip", "", std::string(on::SKIP_BUTTON), "cheat_skip_overlay_setup_gate",
                    [](QuelvarApp& a) { a.cheat_skip_overlay_setup_gate(); }, false});
    rows.push_back({"competition test result", "", "btn_competition_generate_test", "generate_competition_test_result",
                    [](QuelvarApp& a) { a.generate_competition_test_result(); }, false});
#endif
    return rows;
}

class PlayerConfiguration : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    // The base builds the sandbox first; these changes then come before start(), which each test
    // calls itself after settling the configuration.
    void SetUp() override {
        MainWindowHub::SetUp();
        sandbox.use_shipped_assets({"achievements.json"});
        sandbox.boxes.otherwise = quelvar::ui::BoxResult::ok;
    }
    // Drops the hub while the rest of the fixture still stands, ahead of the fixture's own
    // destruction.
    void TearDown() override { sandbox.hub.reset(); }

    // Searches the whole tree under the root and finds hidden widgets too, so null means that no
    // such widget was built, not merely that it is out of sight.
    QWidget* control(const std::string& name) { return root().findChild<QWidget*>(qname(name)); }
};

TEST_F(PlayerConfiguration, NoDeveloperControlIsBuiltAndEveryDeveloperOperationRefuses) {
    ASSERT_FALSE(sandbox.cfg.DEV_TOOLS_ENABLED) << "the sandbox starts as a player's";
    start();
    // Without this a missing control would prove nothing, as its screen might simply not exist
    // yet.
    build_every_screen();
    app().set_current_achievements_selected_id("gentleman");
    for (const DeveloperControl& row : developer_controls()) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(control(row.object_name), nullptr) << row.object_name;
        // Taken anew for each row, so that a change is blamed on the operation that made it.
        const std::string career = sandbox.career_bytes();
        const std::size_t boxes_before = sandbox.boxes.size();
        // A capture per row keeps the count below at one: the two knockout credit rows log the
        // same operation name, and a shared capture would hold two such lines by the second row.
        LogCapture log;
        row.call(app());
        // Gives work that was put off to the event loop a chance to run before the file and the
        // boxes are compared.
        pump_events(20);
        EXPECT_EQ(sandbox.career_bytes(), career) << "nothing saved";
        EXPECT_EQ(sandbox.boxes.size(), boxes_before) << "nothing shown";
        EXPECT_EQ(log.count(std::string("Developer tools are off: ") + row.operation + " refused"), 1u) << log.text();
    }
}

TEST_F(PlayerConfiguration, TheDevelopersConfigurationBuildsTheControlsAndAClickDoesItsWork) {
    // Set before start(), so that the window and its screens are built under the developer's
    // configuration.
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    start();
    build_every_screen();
    for (const DeveloperControl& row : developer_controls()) {
        SCOPED_TRACE(row.label);
        // The overlay gate's and the competition's screens stand only while they are in use.
        if (std::string_view(row.operation) == "cheat_skip_overlay_setup_gate" ||
            std::string_view(row.operation) == "generate_competition_test_result")
            continue;
        // Stands ahead of the filter on saves, so that controls which are not clicked are still
        // required to exist.
        EXPECT_NE(control(row.object_name), nullptr) << row.object_name;
        if (!row.saves) continue;
        // An empty mode has the terminating zero as its first character, and no screen is switched
        // to.
        if (*row.mode) {
            app().select_main_menu_mode(row.mode);
            wait_uncovered();
        }
        if (std::string_view(row.mode) == "achievements") {
            // The achievement's id is what follows the last "dev_" in the object name: a name
            // ending in "dev_top_step" selects "top_step". A developer button's name must keep
            // that ending.
            app().set_current_achievements_selected_id(row.object_name.substr(row.object_name.rfind("dev_") + 4));
            pump_events(20);
        }
        // Looked up again after the switch of mode and selection, so the click goes to the widget
        // that stands now. The cast gives null for a missing widget and for one that is not a push
        // button.
        auto* button = qobject_cast<QPushButton*>(control(row.object_name));
        ASSERT_NE(button, nullptr);
        // A click sent to a disabled button does nothing, and the comparison of the career file
        // would then fail without showing why.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << row.object_name;
        // Read after the screen was chosen, so that anything saved on the way there is not taken
        // for the click's work.
        const std::string career = sandbox.career_bytes();
        LogCapture log;
        QTest::mouseClick(button, Qt::LeftButton);
        pump_events(50);
        EXPECT_NE(sandbox.career_bytes(), career) << "the click's work is saved";
        EXPECT_FALSE(log.contains("Developer tools are off")) << log.text();
    }
}

#if QUELVAR_DEV_TOOLS_BUILT
// The gate's skip is built only while the gate holds: a fresh profile, in both configurations.
TEST_F(PlayerConfiguration, TheOverlayGatesSkipOnlyInTheDevelopersConfiguration) {
    namespace on = quelvar::ui::overlay_setup::names;
    // The player's pass goes first and leaves the gate up; the developer's pass ends by lifting
    // it.
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer" : "player");
        // Repeated in each pass, before its start, because the gate has to be raised again each
        // time.
        set_overlay_setup_done(false);
        sandbox.cfg.DEV_TOOLS_ENABLED = developer;
        start();
        // The gate is raised by a start-up step of its own.
        ASSERT_TRUE(pump_until([this] { return app().overlay.check_overlay_gate_active; }, 5000));
        // Looked for only once the gate is active; earlier, a null would say nothing about the
        // configuration.
        QWidget* skip = control(std::string(on::SKIP_BUTTON));
        if (!developer) {
            EXPECT_EQ(skip, nullptr);
            // With no button to click, the operation is called directly to show that it refuses as
            // well.
            app().cheat_skip_overlay_setup_gate();
            EXPECT_TRUE(app().overlay.check_overlay_gate_active) << "the gate holds";
            continue;
        }
        ASSERT_NE(skip, nullptr);
        QTest::mouseClick(qobject_cast<QPushButton*>(skip), Qt::LeftButton);
        pump_events(20);
        EXPECT_FALSE(app().overlay.check_overlay_gate_active) << "the skip lifts the gate";
    }
}
#endif

}  // namespace test_player_configuration
