// The high-stakes screen on its own, driven by clicks: every callback fires with its key, a
// disabled control reports nothing, the button row swaps in place for an edit, an unchanged
// record (and a second localization pass) writes nothing, a resize only repaints the history,
// and the gallery of the states a player meets.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include "fixtures/qt_app.h"
#include "fixtures/shipped_texts.h"
#include "high_stakes_screen_states.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/high_stakes/high_stakes_screen.h"
#include "ui/screens/high_stakes/history_table.h"
#include "ui/screens/high_stakes/object_names.h"
#include "ui/screens/high_stakes/progress_bar.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/preview_slot.h"

namespace high_stakes_screen_test {

namespace hs = quelvar::ui::high_stakes;
namespace ui = quelvar::ui;
namespace states = high_stakes_screen_states;
using hs::ActionButton;


// Each test holds one screen and one log of what its callbacks reported. Comparing the whole log
// catches a missing report, a double one and a wrong order in a single check. The screen is null
// until make() has run, so a test calls that first.
class HighStakesScreenWidget : public ::testing::Test {
protected:
    // Qt allows no widget before a QApplication exists, and the theme's scale outlives a single
    // test. Resetting it here keeps pixel positions independent of whichever test ran earlier in
    // the process.
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        ui::theme::reset_scale();
    }
    // Shows the screen at a fixed size and connects the callbacks before any state is applied.
    // With dev_tools left false there is no cheat row, so a test that presses cheat buttons has to
    // ask for it.
    void make(bool dev_tools = false) {
        screen = std::make_unique<hs::HighStakesScreen>(nullptr, quelvar::testing::shipped_english(), dev_tools);
        screen->resize(1510, 900);
        screen->show();
        screen->set_on_gold_club([this] { clicks.push_back("gold"); });
        screen->set_on_spin([this] { clicks.push_back("spin"); });
        screen->set_on_start([this] { clicks.push_back("start"); });
        screen->set_on_missing_content([this] { clicks.push_back("warning"); });
        screen->set_on_edit_save([this] { clicks.push_back("save"); });
        screen->set_on_edit_cancel([this] { clicks.push_back("cancel"); });
        screen->set_on_clear_stake([this] { clicks.push_back("clear"); });
        // The prefix keeps the groups of keys apart in the shared log: the stake button with the
        // key "max" is logged as "step:max".
        screen->set_on_stake_step([this](const std::string& key) { clicks.push_back("step:" + key); });
        screen->set_on_target([this](const std::string& key) { clicks.push_back("target:" + key); });
        screen->set_on_cheat([this](const std::string& key) { clicks.push_back("cheat:" + key); });
        // One toggle gives one entry made of slot, flag and new state, such as
        // "toggle:Car:Exclude:on", so a flag reported for the wrong card or with the wrong state
        // changes the text.
        screen->set_on_exclusion_toggle([this](const std::string& slot, const std::string& flag, bool selected) {
            clicks.push_back("toggle:" + slot + ":" + flag + (selected ? ":on" : ":off"));
        });
    }
    // Settles after applying, because a test that reads a position or height straight after the
    // call would otherwise get the layout of the state before.
    void show_state(const states::ScreenState& state) {
        states::apply(*screen, state);
        settle();
    }
    // A changed size hint climbs one layout level per pass of the event loop.
    static void settle() {
        // The count is a fixed bound and not a wait for a condition. If the screen's layouts were
        // nested deeper than the passes reach, positions read afterwards could still be on the
        // move.
        for (int pass = 0; pass < 10; ++pass) QCoreApplication::processEvents();
    }
    // A null widget fails the test here instead of crashing in rect(). The assertion leaves just
    // this helper, so the test itself runs on. Visibility is not checked: a test that depends on a
    // control being shown must check that itself.
    void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Searches the whole widget tree by object name and gives null when no child has both that
    // name and type T. The length is passed along because a string_view need not end in a zero
    // byte.
    template <typename T = QWidget>
    T* named(std::string_view name) {
        return screen->findChild<T*>(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    }

    std::unique_ptr<hs::HighStakesScreen> screen;
    // Entries stay in the order they arrived. Nothing empties the log between the steps of a test,
    // so a test with several steps clears it or counts on from what is there.
    std::vector<std::string> clicks;
};

TEST_F(HighStakesScreenWidget, AsBuiltEverythingIsEmptyAndTheOptionalPartsHidden) {
    make();
    EXPECT_EQ(screen->shown_actions(), (std::vector<ActionButton>{ActionButton::spin, ActionButton::start}));
    EXPECT_TRUE(screen->gold_overlay()->isHidden());
    // Without the developer tools the row is not built at all, which is why the lookup gives null
    // here and not a hidden widget.
    EXPECT_EQ(named(hs::names::CHEAT_ROW), nullptr);
    // Going through all labels found, and not a list of names, means that a label added later with
    // a fixed text fails here too. Its object name is printed to tell which one it was.
    for (QLabel* label : screen->findChildren<QLabel*>()) EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
    for (std::string_view slot : {"Time", "Weather", "Track", "Car"}) {
        ASSERT_NE(screen->exclusion_controls(slot), nullptr);
        EXPECT_FALSE(screen->exclusion_controls(slot)->visible());
    }
    // Cards left to right: Time, Weather, Track, Car.
    screen->layout()->activate();
    QCoreApplication::processEvents();
    // Starting at -1 lets the first card sit at x 0. The comparison is strict, so cards that were
    // never laid out and share one position fail from the second card on.
    int last_x = -1;
    for (std::string_view slot : {"Time", "Weather", "Track", "Car"}) {
        // The picture's own x() counts from its parent, so it could be the same in all four cards.
        // Mapped to the screen, the four values can be compared with each other.
        const int x = screen->slot_picture(slot)->mapTo(screen.get(), QPoint(0, 0)).x();
        EXPECT_GT(x, last_x) << slot;
        last_x = x;
    }
}

TEST_F(HighStakesScreenWidget, EveryButtonReportsItsOwnKey) {
    make(true);
    show_state(states::bet_ready());
    hs::CheatView cheats;
    // Every cheat entry gets a text and is switched on, so that no cheat button stays silent
    // merely for being disabled.
    for (auto& c : cheats) c = {"x", true};
    screen->set_cheat_view(cheats);
    for (std::string_view key : hs::STAKE_STEP_KEYS) click(screen->stake_button(key));
    for (std::string_view key : hs::TARGET_KEYS) click(screen->target_button(key));
    click(screen->clear_button());
    click(screen->action_button(ActionButton::spin));
    click(screen->action_button(ActionButton::start));
    for (std::string_view key : hs::CHEAT_KEYS) click(screen->cheat_button(key));
    // The clicks loop over the key constants while this list is written out, so it also pins the
    // keys and their order: 4 steps, 4 targets, clear, spin and start, then 5 cheats make 16
    // entries.
    EXPECT_EQ(clicks, (std::vector<std::string>{"step:10", "step:100", "step:1000", "step:max", "target:top10",
                                                "target:top5", "target:top3", "target:first", "clear", "spin", "start",
                                                "cheat:reset", "cheat:plus_small", "cheat:plus_large",
                                                "cheat:minus_small", "cheat:minus_large"}));
}

TEST_F(HighStakesScreenWidget, DisabledControlsReportNothingAndMaxStaysUsableAtTheCap) {
    make();
    states::ScreenState state = states::round_open();
    show_state(state);
    // During an open round the steps, targets, clear, spin and start are pressed one after
    // another, and a single one left enabled would put its entry into the log.
    for (std::string_view key : hs::STAKE_STEP_KEYS) click(screen->stake_button(key));
    for (std::string_view key : hs::TARGET_KEYS) click(screen->target_button(key));
    click(screen->clear_button());
    click(screen->action_button(ActionButton::spin));
    click(screen->action_button(ActionButton::start));
    click(screen->gold_button());  // locked on silver
    EXPECT_TRUE(clicks.empty());
    // At the cap only "max" is left of the steps.
    state = states::bet_ready();
    // The steps stand in the order of STAKE_STEP_KEYS: indexes 0 to 2 are 10, 100 and 1000. Index
    // 3, "max", keeps the enabled state it has in bet_ready.
    for (int i = 0; i < 3; ++i) state.stake.steps[i].enabled = false;
    show_state(state);
    for (std::string_view key : hs::STAKE_STEP_KEYS) click(screen->stake_button(key));
    // The log was empty after the first half and was not cleared since, so exactly one entry means
    // that the three disabled steps added nothing.
    EXPECT_EQ(clicks, std::vector<std::string>{"step:max"});
}

TEST_F(HighStakesScreenWidget, TheGoldClubButtonWorksBothWaysAndWaitsOutAnEdit) {
    make();
    states::ScreenState state = states::gold();
    show_state(state);
    EXPECT_EQ(screen->gold_button()->text(), "Back to Silver");
    click(screen->gold_button());
    state = states::bet_ready();
    // A silver state with the club open: the button is enabled and painted in gold, and the hint
    // that goes with a locked club is emptied below. An empty hint must hide its label, not leave
    // a blank one in the layout.
    state.gold_club.button = {"Gold Club", true, std::string(ui::theme::BTN_GOLD), std::string(ui::theme::BTN_GOLD_HOVER), "white"};
    state.gold_club.hint.clear();
    show_state(state);
    EXPECT_TRUE(named<QLabel>(hs::names::GOLD_REQUIRED_LABEL)->isHidden());
    click(screen->gold_button());
    EXPECT_EQ(clicks, (std::vector<std::string>{"gold", "gold"}));
    show_state(states::edit_mode());
    click(screen->gold_button());
    // Two clicks were logged before the edit began. A count that is still 2 shows that the third
    // press, made during the edit, was swallowed.
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(HighStakesScreenWidget, AnEditSwapsTheRowInPlaceAndTogglesReportTheirFlags) {
    make();
    states::ScreenState state = states::bet_ready();
    // Mixes two states: the cards of an edit with the actions of bet_ready. The toggles can then
    // be pressed while spin is still in the row, which allows its position to be measured before
    // the swap.
    state.cards = states::edit_mode().cards;  // toggles offered, no edit yet
    show_state(state);
    QWidget* row = named(hs::names::GACHA_BUTTONS);
    // Brings the row's layout up to date, so that the x read next is spin's final place and not
    // one from before the last change.
    row->layout()->activate();
    const int spin_x = screen->action_button(ActionButton::spin)->x();
    {
        ui::SlotExclusionControls* car = screen->exclusion_controls("Car");
        ASSERT_TRUE(car->visible());
        click(car->button("Exclude"));
        click(car->button("no_night"));
        // The second press on Exclude reports "off" while no_night stays selected, so the two
        // flags of one card are independent of each other.
        click(car->button("Exclude"));
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{"toggle:Car:Exclude:on", "toggle:Car:no_night:on",
                                                "toggle:Car:Exclude:off"}));
    clicks.clear();
    state.actions.edit_mode = true;
    show_state(state);
    EXPECT_EQ(screen->shown_actions(), (std::vector<ActionButton>{ActionButton::edit_save, ActionButton::edit_cancel}));
    row->layout()->activate();
    // Save takes the place spin had; spin and start are hidden, not gone.
    EXPECT_EQ(screen->action_button(ActionButton::edit_save)->x(), spin_x);
    // A button that still has its parent was hidden and not taken out, so the same widget can
    // return once the edit ends.
    EXPECT_NE(screen->action_button(ActionButton::spin)->parentWidget(), nullptr);
    click(screen->action_button(ActionButton::edit_save));
    click(screen->action_button(ActionButton::edit_cancel));
    EXPECT_EQ(clicks, (std::vector<std::string>{"save", "cancel"}));
    // Content missing while editing: still only Save and Cancel; after it, the warning last.
    state.actions.warning_shown = true;
    show_state(state);
    EXPECT_EQ(screen->shown_actions(), (std::vector<ActionButton>{ActionButton::edit_save, ActionButton::edit_cancel}));
    state.actions.edit_mode = false;
    show_state(state);
    EXPECT_EQ(screen->shown_actions(),
              (std::vector<ActionButton>{ActionButton::spin, ActionButton::start, ActionButton::missing_content}));
    clicks.clear();
    click(screen->action_button(ActionButton::missing_content));
    EXPECT_EQ(clicks, std::vector<std::string>{"warning"});
    // Hiding the toggles drops their selection.
    screen->exclusion_controls("Car")->clear_selection();
    // Selects a flag on Track so that there is something to lose. The cards of bet_ready then hide
    // the toggles, and the selection must be empty, or the next edit would open with flags left
    // over from this one.
    click(screen->exclusion_controls("Track")->button("no_rain"));
    state.cards = states::bet_ready().cards;
    show_state(state);
    EXPECT_FALSE(screen->exclusion_controls("Track")->visible());
    EXPECT_TRUE(screen->exclusion_controls("Track")->selected_flags().empty());
}

TEST_F(HighStakesScreenWidget, AnUnchangedStateAndASecondLocalizationPassWriteNothing) {
    make(true);
    const states::ScreenState state = states::after_win();
    show_state(state);
    {
        // The tally counts widget writes from its construction on, so it is made after the state
        // is on screen. The writes of the first pass are not part of the count.
        ui::WidgetSetTally tally;
        // Calls apply directly instead of show_state, which keeps the passes of the event loop out
        // of what is measured.
        states::apply(*screen, state);
        EXPECT_EQ(tally.sets(), 0u);
    }
    {
        ui::WidgetSetTally tally;
        screen->set_captions(state.captions);
        EXPECT_EQ(tally.sets(), 0u);
    }
    states::ScreenState german = state;
    // One caption differs, so one write is expected. A higher count would mean that captions which
    // did not change were written again along with it.
    german.captions.spin = "Drehen";
    ui::WidgetSetTally tally;
    screen->set_captions(german.captions);
    EXPECT_EQ(tally.sets(), 1u);
    EXPECT_EQ(screen->action_button(ActionButton::spin)->text(), "Drehen");
}

TEST_F(HighStakesScreenWidget, AResizeOnlyRepaintsTheHistory) {
    make();
    show_state(states::after_win());
    // Lets outstanding paints happen before the count is taken. Otherwise a late first paint could
    // pass for the repaint that the resize has to cause.
    QCoreApplication::processEvents();
    const std::uint64_t paints = screen->history_table()->paints();
    ui::WidgetSetTally tally;
    screen->resize(1400, 860);
    QCoreApplication::processEvents();
    EXPECT_EQ(tally.sets(), 0u);
    // Compared with greater-than, since the number of paint events for one resize is up to Qt and
    // the platform. The rows must still be the 3 given before, with no new view set.
    EXPECT_GT(screen->history_table()->paints(), paints);
    EXPECT_EQ(screen->history_table()->view().rows.size(), 3u);
}

TEST_F(HighStakesScreenWidget, LastResultAndHistoryShowTheirEmptyLinesOnlyWithoutRounds) {
    make();
    show_state(states::silver_start());
    // isHidden() tells whether this widget itself was hidden, whatever its parents do. That is the
    // choice the screen makes here between the empty line and the filled part.
    EXPECT_FALSE(named(hs::names::LAST_EMPTY)->isHidden());
    EXPECT_TRUE(named(hs::names::LAST_STATS)->isHidden());
    EXPECT_FALSE(named(hs::names::HISTORY_EMPTY)->isHidden());
    EXPECT_TRUE(screen->history_table()->isHidden());
    show_state(states::after_win());
    EXPECT_TRUE(named(hs::names::LAST_EMPTY)->isHidden());
    EXPECT_FALSE(named(hs::names::LAST_STATS)->isHidden());
    EXPECT_EQ(named<QLabel>(hs::names::keyed(hs::names::LAST_VALUE_PREFIX, "payout"))->text(), "+2,000 cr");
    EXPECT_FALSE(screen->history_table()->isHidden());
    EXPECT_TRUE(named(hs::names::HISTORY_EMPTY)->isHidden());
    // The history rows grow with the rows given.
    const int three = screen->history_table()->height();
    show_state(states::busted_recovery());
    EXPECT_GT(screen->history_table()->height(), three);
}

TEST_F(HighStakesScreenWidget, TheGoalAndItsCaptionBlankWhileReachedAndComeBack) {
    make();
    states::ScreenState state = states::silver_start();
    show_state(state);
    EXPECT_EQ(named<QLabel>(hs::names::GOAL_CAPTION)->text(), "Goal");
    // Just the flag changes; the goal's number stays in the state. Both labels must go blank and
    // later return to "Goal" and "100,000", so blanking must not lose the texts or make a later
    // write look unnecessary.
    state.progress.goal_reached = true;
    show_state(state);
    EXPECT_EQ(named<QLabel>(hs::names::GOAL_CAPTION)->text(), "");
    EXPECT_EQ(named<QLabel>(hs::names::GOAL_LABEL)->text(), "");
    state.progress.goal_reached = false;
    show_state(state);
    EXPECT_EQ(named<QLabel>(hs::names::GOAL_CAPTION)->text(), "Goal");
    EXPECT_EQ(named<QLabel>(hs::names::GOAL_LABEL)->text(), "100,000");
}

TEST_F(HighStakesScreenWidget, TheGoldLayerAccentsEveryPanelAndTheBarFillsByTheValue) {
    make();
    show_state(states::gold());
    std::vector<ui::Panel*> panels;
    // The cast below is unchecked, so each name listed here has to belong to a Panel that exists;
    // a missing one would come through as null and crash when its accent is read.
    for (std::string_view name : {hs::names::PROGRESS_PANEL, hs::names::TRANSFER_PANEL, hs::names::STAKE_PANEL,
                                  hs::names::TARGET_PANEL, hs::names::GACHA_PANEL, hs::names::HISTORY_PANEL,
                                  hs::names::LAST_PANEL})
        panels.push_back(static_cast<ui::Panel*>(named(name)));
    int accented = 0;
    // has_value() adds 0 or 1 per panel, so the sum is the number of panels with an accent: 7 on
    // gold, and 0 again once silver is shown.
    for (ui::Panel* panel : panels) accented += panel->border_accent().has_value();
    EXPECT_EQ(accented, 7);
    EXPECT_DOUBLE_EQ(screen->progress_bar()->fill_fraction(), 0.15);
    show_state(states::silver_start());
    accented = 0;
    for (ui::Panel* panel : panels) accented += panel->border_accent().has_value();
    EXPECT_EQ(accented, 0);
    states::ScreenState inherited = states::silver_start();
    // An inherited unlock fills the bar completely, whatever the balance is, so the same
    // silver_start numbers now give 1.0.
    inherited.progress.inherited_unlock = true;
    show_state(inherited);
    EXPECT_DOUBLE_EQ(screen->progress_bar()->fill_fraction(), 1.0);
}

TEST_F(HighStakesScreenWidget, TheGoldOverlayCoversFromUnderTheTopRowAndGoesWithSilver) {
    make();
    show_state(states::gold_locked_overlay());
    QWidget* overlay = screen->gold_overlay();
    ASSERT_FALSE(overlay->isHidden());
    const QWidget* progress = named(hs::names::PROGRESS_PANEL);
    // The point (0, height) is the panel's lower edge. It is mapped to the screen because the
    // overlay's y is measured there, while the panel's own y counts from its parent.
    const int top_row_bottom = progress->mapTo(screen.get(), QPoint(0, progress->height())).y();
    EXPECT_GE(overlay->y(), top_row_bottom - 8);  // the panels' y within their column
    // Top plus height must meet the screen's lower edge exactly, so no strip of the panels below
    // stays uncovered.
    EXPECT_EQ(overlay->y() + overlay->height(), screen->height());
    EXPECT_EQ(overlay->width(), screen->width());
    EXPECT_EQ(named<QLabel>(hs::names::GOLD_OVERLAY_LABEL)->text().toStdString(),
              "The Gold Club is closed for now. Go back to Silver to keep playing.");
    show_state(states::silver_start());
    EXPECT_TRUE(overlay->isHidden());
}

TEST_F(HighStakesScreenWidget, TheLayerCoverIsMadeOnceAndKeptWhenHidden) {
    make();
    QWidget* first = screen->show_layer_transition_cover();
    // Asking again with another colour must hand back the same widget. A second cover would leave
    // the first one on screen when the hide call reaches just one of them.
    QWidget* second = screen->show_layer_transition_cover(ui::theme::PANEL);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first->isHidden());
    EXPECT_EQ(first->geometry(), screen->rect());
    screen->hide_layer_transition_cover();
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(screen->layer_transition_cover(), first);
}

TEST_F(HighStakesScreenWidget, Gallery) {
    make();
    struct Picture {
        const char* name;
        states::ScreenState state;
    };
    // One screen passes through all eight states in turn, so something left over from one state
    // would show in the next picture. The edit mode comes last because its clicks select flags.
    for (const Picture& p : {Picture{"high_stakes_widget_silver_start", states::silver_start()},
                             Picture{"high_stakes_widget_bet_ready", states::bet_ready()},
                             Picture{"high_stakes_widget_round_open", states::round_open()},
                             Picture{"high_stakes_widget_after_win", states::after_win()},
                             Picture{"high_stakes_widget_busted_recovery", states::busted_recovery()},
                             Picture{"high_stakes_widget_gold", states::gold()},
                             Picture{"high_stakes_widget_gold_locked_overlay", states::gold_locked_overlay()},
                             Picture{"high_stakes_widget_edit_mode", states::edit_mode()}}) {
        show_state(p.state);
        if (std::string_view(p.name) == "high_stakes_widget_edit_mode") {
            click(screen->exclusion_controls("Car")->button("Exclude"));
            click(screen->exclusion_controls("Track")->button("no_rain"));
        }
        QCoreApplication::processEvents();
        // An empty result means that the picture was not saved, and that counts as a failure of
        // the test.
        EXPECT_FALSE(quelvar::testing::save_to_gallery(*screen, p.name).empty()) << p.name;
    }
}

}  // namespace high_stakes_screen_test

namespace high_stakes_screen_test {

TEST_F(HighStakesScreenWidget, TheSpinAnimationDrawsOneSlotAndUnknownSlotsAreIgnored) {
    make();
    show_state(states::bet_ready());
    // No file is given, so the picture is made from the text alone and the test needs no asset on
    // disk.
    const QPixmap frame = ui::make_preview_image(std::nullopt, "/");
    screen->set_slot_picture("Track", frame);
    screen->set_slot_title("Track", "Circuit de Barcelona-Catalunya");
    // Equal cache keys mean that the label holds the very pixmap it was given, not a redrawn or
    // scaled copy.
    EXPECT_EQ(screen->slot_picture("Track")->pixmap().cacheKey(), frame.cacheKey());
    EXPECT_EQ(screen->slot_title("Track")->text(), ui::truncate_slot_title("Circuit de Barcelona-Catalunya"));
    // The Car title still comes from bet_ready, which shows that drawing one slot leaves its
    // neighbour alone.
    EXPECT_EQ(screen->slot_title("Car")->text(), "Ferrari 488 GT3");
    ui::WidgetSetTally tally;
    // "Pit lane" is none of the four slots. The calls must return without a crash and without a
    // single widget write, for the title as well as for the picture.
    screen->set_slot_title("Pit lane", "nothing");
    screen->set_slot_picture("Pit lane", frame);
    EXPECT_EQ(tally.sets(), 0u);
}

}  // namespace high_stakes_screen_test
