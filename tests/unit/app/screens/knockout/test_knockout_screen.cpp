// The knockout screen as the player gets it: built by the window's own factory inside the
// running main window over the hub sandbox, opened from the main menu, clicked through the
// window; the hub's state is read to check what the clicks did.
#include <gtest/gtest.h>

#include <chrono>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "app/screens/knockout/knockout_presenter.h"
#include "app/screens/knockout/knockout_screen_factory.h"
#include "fixtures/app_sandbox.h"
#include "ui/dialogs/missing_content/missing_content_dialog.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/knockout/knockout_screen.h"
#include "ui/screens/knockout/object_names.h"
#include "unit/app/screens/knockout/knockout_window_fixture.h"

namespace test_knockout_screen {

namespace kn = quelvar::ui::knockout::names;
using quelvar::app::knockout::KnockoutScreenParts;
using quelvar::ui::knockout::ActionButton;
using quelvar::ui::knockout::KnockoutClick;

class KnockoutScreenWhole : public quelvar::testing::knockout_window::KnockoutWindow {};

TEST_F(KnockoutScreenWhole, TheFactoryBuildsTheScreenAndRegistersTheHubHooks) {
    const KnockoutScreenParts parts = open_knockout();
    ASSERT_NE(parts.screen, nullptr);
    EXPECT_TRUE(parts.screen->isVisible());
    EXPECT_TRUE(app().spin.knockout_ctk_frame.has_value()) << "the reveal reaches the slots";
    EXPECT_TRUE(app().knockout.knockout_screen.has_value()) << "the layer switch reaches the cover";
}

TEST_F(KnockoutScreenWhole, ARefreshWithNothingChangedSetsNoWidget) {
    const KnockoutScreenParts parts = open_knockout();
    ASSERT_NE(parts.presenter, nullptr);
    parts.presenter->refresh_all();
    const quelvar::ui::WidgetSetTally tally;
    parts.presenter->refresh_all();
    parts.presenter->refresh_state();
    EXPECT_EQ(tally.sets(), 0u);
}

TEST_F(KnockoutScreenWhole, TheStartTourClickOpensARun) {
    const KnockoutScreenParts parts = open_knockout();
    ASSERT_NE(parts.screen, nullptr);
    ASSERT_FALSE(app().is_knockout_tournament_active());
    QPushButton* start_tour = parts.screen->button(KnockoutClick::start_tour);
    ASSERT_TRUE(start_tour->isEnabled());
    click_control(kn::START_TOUR_BUTTON);
    EXPECT_TRUE(app().is_knockout_tournament_active());
    EXPECT_FALSE(start_tour->isEnabled()) << "a second run cannot start over the open one";
    EXPECT_TRUE(parts.screen->button(KnockoutClick::spin)->isEnabled()) << "the first stage can be spun";
}

TEST_F(KnockoutScreenWhole, TheGoldButtonRefusesDuringASpin) {
    const KnockoutScreenParts parts = open_knockout();
    ASSERT_NE(parts.presenter, nullptr);
    // On gold the button leads back to silver and is live while nothing runs.
    ASSERT_TRUE(app().set_knockout_active_layer("gold"));
    parts.presenter->refresh_state();
    ASSERT_TRUE(parts.screen->button(KnockoutClick::gold_club)->isEnabled());
    app().knockout.knockout_spin_animation_active = true;
    parts.presenter->refresh_state();
    EXPECT_FALSE(parts.screen->button(KnockoutClick::gold_club)->isEnabled());
    const std::string layer = app().get_current_knockout_layer_id();
    app().open_knockout_gold_club();
    EXPECT_EQ(app().get_current_knockout_layer_id(), layer) << "the switch is refused while busy";
    app().knockout.knockout_spin_animation_active = false;
}

TEST_F(KnockoutScreenWhole, AnExclusionEditEndsWhenTheShownPackageChanges) {
    const KnockoutScreenParts parts = open_knockout();
    ASSERT_NE(parts.presenter, nullptr);
    ASSERT_TRUE(app().set_knockout_active_layer("gold"));
    parts.presenter->refresh_state();
    ASSERT_TRUE(parts.screen->button(KnockoutClick::gold_club)->isEnabled());
    parts.presenter->_on_exclusion_toggle("Car", "Exclude", true);
    EXPECT_TRUE(parts.presenter->edit_mode_active());
    EXPECT_EQ(parts.screen->shown_action_buttons(),
              (std::vector<ActionButton>{ActionButton::edit_save, ActionButton::edit_cancel}));
    EXPECT_FALSE(parts.screen->button(KnockoutClick::gold_club)->isEnabled()) << "no layer switch in edit mode";
    // Another draw on the shown layer: the marks were made against content no longer shown.
    auto [layer, layer_id] = app().get_knockout_progress_for_layer();
    layer["race_package"] = {{"sun", "12:00"}, {"weather", "Clear"}, {"track", "monza"}, {"car", "other_car"}};
    app().set_knockout_progress_for_layer(layer, layer_id);
    parts.presenter->refresh_state();
    EXPECT_FALSE(parts.presenter->edit_mode_active());
    EXPECT_NE(parts.screen->shown_action_buttons(),
              (std::vector<ActionButton>{ActionButton::edit_save, ActionButton::edit_cancel}));
}

TEST_F(KnockoutScreenWhole, CancelLeavesEditModeAndRestoresTheRow) {
    const KnockoutScreenParts parts = open_knockout();
    ASSERT_NE(parts.presenter, nullptr);
    const std::vector<ActionButton> before = parts.screen->shown_action_buttons();
    parts.presenter->_on_exclusion_toggle("Track", "no_rain", true);
    ASSERT_TRUE(parts.presenter->edit_mode_active());
    click_control(kn::EDIT_CANCEL_BUTTON);
    EXPECT_FALSE(parts.presenter->edit_mode_active());
    EXPECT_EQ(parts.screen->shown_action_buttons(), before);
}

// The warning stands for the draw the screen showed: its click checks the package of the last
// refresh, even when the record holds another by the time the player reaches the button.
TEST_F(KnockoutScreenWhole, TheWarningChecksThePackageOfTheLastRefresh) {
    const KnockoutScreenParts parts = open_knockout();
    ASSERT_NE(parts.presenter, nullptr);
    click_control(kn::START_TOUR_BUTTON);
    EXPECT_EQ(parts.screen->shown_action_buttons(),
              (std::vector<ActionButton>{ActionButton::spin, ActionButton::start_race}))
        << "nothing drawn, nothing missing";
    // A draw whose car and track this game folder does not hold.
    auto [layer, layer_id] = app().get_knockout_progress_for_layer();
    layer["race_package"] = {{"sun", "12:00"},
                             {"weather", {{"ID", "3_clear"}, {"Name", "Clear"}}},
                             {"track", {{"ID", "gone_track"}, {"Name", "Gone Track"}}},
                             {"car", {{"ID", "gone_car"}, {"Name", "Gone Car"}}}};
    app().set_knockout_progress_for_layer(layer, layer_id);
    parts.presenter->refresh_state();
    ASSERT_EQ(parts.screen->shown_action_buttons(),
              (std::vector<ActionButton>{ActionButton::spin, ActionButton::start_race, ActionButton::missing_content}));

    // The record moves on without a refresh: the button still speaks of the draw it was shown with.
    app().progress.knockout_progress[layer_id]["race_package"] = nullptr;
    click_control(kn::MISSING_CONTENT_BUTTON);
    auto* dialog = dynamic_cast<quelvar::ui::MissingContentDialog*>(app().content.missing_content_dialog.data());
    ASSERT_NE(dialog, nullptr) << "the click checked the record's empty package instead";
    QStringList texts;
    for (const QLabel* label : dialog->body()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.join('\n').contains(QStringLiteral("Gone Car"))) << texts.join('\n').toStdString();
    dialog->close_button()->click();
}

// Three stages cleared, the fourth not spun: the cash-out button asks through the warning
// (answered No: nothing changes; Yes: the winnings are banked and the row shows a closed run).
TEST_F(KnockoutScreenWhole, TheCashOutClickGoesThroughTheWarning) {
    const KnockoutScreenParts parts = open_knockout();
    ASSERT_NE(parts.screen, nullptr);
    click_control(kn::START_TOUR_BUTTON);
    auto [layer, layer_id] = app().get_knockout_progress_for_layer();
    for (int i = 0; i < 3; ++i) layer["stages"][i]["status"] = "success";
    layer["stages"][3]["status"] = "in_progress";
    layer["current_stage_index"] = 4;
    layer["tournament_winnings"] = 4000;
    app().set_knockout_progress_for_layer(layer, layer_id);
    parts.presenter->refresh_state();
    QPushButton* cash_out = parts.screen->button(KnockoutClick::cash_out);
    ASSERT_TRUE(cash_out->isEnabled());

    sandbox.boxes.answers.push_back(quelvar::ui::BoxResult::no);
    QTest::mouseClick(cash_out, Qt::LeftButton);
    EXPECT_EQ(sandbox.boxes.size(), 1u);
    EXPECT_TRUE(app().is_knockout_tournament_active()) << "No keeps the run";

    sandbox.boxes.answers.push_back(quelvar::ui::BoxResult::yes);
    QTest::mouseClick(cash_out, Qt::LeftButton);
    EXPECT_EQ(sandbox.boxes.size(), 2u);
    EXPECT_FALSE(app().is_knockout_tournament_active());
    EXPECT_EQ(app().get_knockout_progress_for_layer().first["balance"], 4000);
    EXPECT_FALSE(cash_out->isEnabled()) << "the screen shows the run closed";
}

class KnockoutScreenFault : public quelvar::testing::knockout_window::KnockoutWindow {};

// The full refresh writes its timing line in the wording every screen's line shares, at most one
// a second however many refreshes come.
TEST_F(KnockoutScreenFault, ItsRefreshWritesOneTimingLineASecondInTheScreensWording) {
    const KnockoutScreenParts parts = open_knockout();
    ASSERT_NE(parts.presenter, nullptr);
    // The show's own refresh may have written a line: a second goes by first.
    quelvar::testing::app::pump_events(1100);
    quelvar::testing::LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    parts.presenter->refresh_all();
    parts.presenter->refresh_all();
    parts.presenter->refresh_all();
    const bool within_a_second = std::chrono::steady_clock::now() - started < std::chrono::seconds(1);
    EXPECT_GE(log.count("[debug] timing Qt Knockout refresh: elapsed="), 1u) << log.text();
    EXPECT_EQ(log.count("timing CustomTkinter"), 0u) << log.text();
    if (!within_a_second) return;  // a machine this slow may write a second line
    EXPECT_EQ(log.count("timing "), 1u) << log.text();
}

}  // namespace test_knockout_screen
