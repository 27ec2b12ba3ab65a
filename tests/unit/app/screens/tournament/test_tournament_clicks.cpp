// The tournament screen driven as a player drives it: the program started over the main road's
// world (the game with its content, the player's own content list, Steam), the tournament opened
// from the main menu, and from then on only clicks on the screen's own controls, found by their
// object names. The hub's state and the files on disk are read only to check what the clicks did.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <QLabel>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include "app/screens/main_window/main_window_presenter.h"
#include "app/screens/tournament/tournament_screen.h"
#include "config/constants.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/main_road.h"
#include "fixtures/slot_reveal.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/tournament/object_names_actions.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/object_names_side.h"
#include "ui/screens/tournament/object_names_slots.h"
#include "ui/screens/tournament/object_names_status.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_tournament_clicks {

using namespace quelvar::testing::app;
using nlohmann::json;
using quelvar::testing::read_file;
using quelvar::testing::reveal::rewritten_rows;
using quelvar::testing::reveal::Reveal;
using quelvar::testing::reveal::SlotCards;
using quelvar::testing::reveal::SlotLook;
using quelvar::testing::main_window_hub::click_control_in;
using quelvar::testing::main_window_hub::find_in;
namespace tn = quelvar::ui::tournament::names;
namespace mw_names = quelvar::ui::main_window::names;

// Copied from the config's preview order, so a full spin is expected to reveal its cards in
// exactly this order. The same list tells SlotCards which cards to read.
const std::vector<std::string> kSlots(quelvar::config::PREVIEW_SLOT_ORDER.begin(),
                                      quelvar::config::PREVIEW_SLOT_ORDER.end());

// A race on track 300 ms after the game's start, won 700 ms in; the game is closed once scored.
json race_won() {
    // Even if the result's delay counts from the race start (300 + 700 = 1000 ms), it comes long
    // before the exit at 8000 ms, so the result arrives while the game is still up.
    return {{"overlay",
             {{"race_started_after_ms", 300},
              {"result",
               {{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", "1"}}}}}}},
            {"end", {{"after_ms", 8000}, {"how", "exit"}, {"code", 0}}}};
}

// The helpers build on each other: open_tournament, then start_in_mode, then spin_and_watch. Their
// ASSERT macros leave only the helper itself, which is why the helpers that use them return void
// and do not hand back a result.
class TournamentClicks : public MainRoadWorld {
protected:
    void SetUp() override {
        // The skip returns from SetUp before the road is opened, and the test body is not run
        // either.
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        open_road(true);
    }

    QMainWindow& window() { return *sandbox.hub->root(); }

    // The program started and the tournament on show, by a click on the main menu's button.
    void open_tournament() {
        start_program();
        // The menu is clicked only once the startup cover is gone; the wait gives up after 10
        // seconds.
        ASSERT_TRUE(pump_until([this] { return !app().main_window.presenter->startup_cover(); }, 10000));
        // The first entry's content scan has nothing to report here; its box would only hold
        // the window's input while it is up.
        app().content.startup_content_scan_completed = true;
        click(mw_names::MODE_BUTTON_TOURNAMENT);
        // Switching modes puts a cover of its own over the content column, so this second wait
        // must end before a test clicks anything on the screen.
        ASSERT_TRUE(pump_until([this] { return !app().main_window.presenter->content()->cover_shown(); }, 10000));
        ASSERT_NE(quelvar::app::tournament::find_tournament_screen(&window()), nullptr);
    }

    // Buttons are the default type, so a test can ask for a caption or a style sheet directly.
    // Other widgets, such as the painted canvas, need their type named.
    template <class T = QPushButton>
    T* find(std::string_view name) {
        return find_in<T>(window(), name);
    }
    void click(std::string_view name) { click_control_in(window(), name); }
    // A widget that does not exist counts as not shown, and so does one whose parent is hidden,
    // because isVisible takes the whole chain of parents into account.
    bool shown(std::string_view name) {
        QWidget* widget = find<QWidget>(name);
        return widget && widget->isVisible();
    }
    // This is stricter than isEnabled: a hidden button counts as not enabled. The spin tests ask
    // isEnabled on the button itself, so that a button merely hidden cannot pass for a disabled
    // one.
    bool enabled(std::string_view name) {
        QWidget* widget = find<QWidget>(name);
        return widget && widget->isVisible() && widget->isEnabled();
    }

    // A new reader is made for each call and nothing is carried from one reading to the next.
    // Comparisons over time rest on the SlotLook values a test has kept.
    SlotCards cards() {
        return SlotCards(window(), std::string(tn::SLOT_TITLE_PREFIX), std::string(tn::SLOT_PICTURE_PREFIX), kSlots);
    }
    SlotLook look(const std::string& slot) { return cards().look(slot); }
    std::map<std::string, SlotLook> looks() { return cards().looks(); }

    // The start of the tournament in `mode`, by its mode button and the start button.
    void start_in_mode(const std::string& mode) {
        // The mode is chosen before the start because a started tournament locks the mode buttons.
        // Checking spin_mode in between separates a failed choice from a failed start.
        click(tn::spin_mode_button(mode));
        ASSERT_EQ(app().tournament.spin_mode, mode) << boxes_text();
        click(tn::START_TOUR_BUTTON);
        ASSERT_TRUE(app().tournament.tournament_started) << boxes_text() << log.text();
    }

    // A click on the roll button and its reveal watched to the end.
    Reveal spin_and_watch() {
        // The click is handed over as a callback, so the watcher is already at work when the spin
        // begins. The second callback tells it whether the animation still runs. Tests that need
        // only a finished draw ignore the returned Reveal.
        return cards().watch([this] { click(tn::ROLL_BUTTON); }, [this] { return app().tournament.spin_animation_active; });
    }
    static void expect_one_by_one(const Reveal& reveal, const std::vector<std::string>& slot_names) {
        SlotCards::expect_one_by_one(reveal, slot_names);
    }
};

TEST_F(TournamentClicks, TheRevealFillsTheSlotsOneByOneInTheirOrder) {
    open_tournament();
    start_in_mode("single");
    // Taken after the start and before the spin, so a card that the reveal passed over would still
    // equal its old look and fail below.
    const auto before = looks();
    expect_one_by_one(spin_and_watch(), kSlots);
    for (const std::string& slot : kSlots) {
        EXPECT_FALSE(look(slot).title.isEmpty()) << slot;
        EXPECT_NE(look(slot), before.at(slot)) << slot;
    }
    // What the cards settled on is the draw.
    EXPECT_EQ(look("Car").title.toStdString(), app().tournament.current_selection["car"].value("Name", ""));
    // The cards are named "Track" while the selection is keyed "track". A missing Name reads as an
    // empty string, which cannot match here because the titles were found non-empty above.
    EXPECT_EQ(look("Track").title.toStdString(), app().tournament.current_selection["track"].value("Name", ""));
}

TEST_F(TournamentClicks, StartRaceEnablesAfterTheFirstSpinAndItsClickStartsTheGame) {
    open_tournament();
    start_in_mode("single");
    EXPECT_FALSE(enabled(tn::START_RACE_BUTTON)) << "nothing is drawn yet";
    spin_and_watch();
    ASSERT_TRUE(enabled(tn::START_RACE_BUTTON)) << boxes_text();

    // The scenario has to be in place before the click that starts the game. It holds a single run
    // for the single start, and a login delay of zero keeps Steam from adding to the wait.
    world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({race_won()})}}}});
    // No start has been recorded yet, so the event awaited below can come only from this click.
    ASSERT_TRUE(world().events("game", "start").empty());
    click(tn::START_RACE_BUTTON);
    ASSERT_TRUE(pump_until([&] { return !world().events("game", "start").empty(); }, 20000))
        << boxes_text() << log.text();
    // Exactly one process, so a click that launched the game twice would fail.
    EXPECT_EQ(world().finder()("acs.exe").size(), 1u);

    box_titled("Stage finished");
    EXPECT_EQ(app().progress.stage_results.size(), 1u);
    // The stage is scored well before the scripted exit, so the game's end has to be awaited
    // before looking for leftovers.
    wait_until_the_race_is_over();
    expect_the_road_left_nothing_behind();
}

TEST_F(TournamentClicks, JokerLocksTwoCardsAndTheSpinRedrawsOnlyTheOthers) {
    open_tournament();
    start_in_mode("joker");
    spin_and_watch();
    ASSERT_TRUE(enabled(tn::JOKER_BUTTON)) << boxes_text();
    const QString caption_before = find(tn::JOKER_BUTTON)->text();
    // The caption shows how many locks remain out of three: 3/3 now, and 1/3 once two cards are
    // locked.
    EXPECT_TRUE(caption_before.contains(QStringLiteral("3/3"))) << caption_before.toStdString();

    click(tn::JOKER_BUTTON);
    ASSERT_TRUE(app().tournament.joker_panel_active);
    // While the joker panel is active, a click on a card's picture locks that card.
    for (const std::string slot : {"Car", "Track"}) click(tn::slot_name(tn::SLOT_PICTURE_PREFIX, slot));
    for (const std::string& slot : kSlots) {
        const bool locked = slot == "Car" || slot == "Track";
        // Checked in both directions: the border is on Car and Track and on no other card.
        EXPECT_EQ(shown(tn::slot_name(tn::SAVE_BORDER_PREFIX, slot)), locked) << slot;
    }
    EXPECT_TRUE(find(tn::JOKER_BUTTON)->text().contains(QStringLiteral("1/3")))
        << find(tn::JOKER_BUTTON)->text().toStdString();

    const auto before = looks();
    // The reveal has to pass over the locked cards and keep the remaining ones in their usual
    // order, Time before Weather.
    expect_one_by_one(spin_and_watch(), {"Time", "Weather"});
    EXPECT_EQ(look("Car"), before.at("Car"));
    EXPECT_EQ(look("Track"), before.at("Track"));
}

TEST_F(TournamentClicks, AnExclusionToggleSwapsInSaveAndCancel) {
    open_tournament();
    start_in_mode("triple");
    spin_and_watch();
    const std::string toggle = "slot_exclusion_Track_no_rain";
    ASSERT_TRUE(shown(toggle)) << "the player's own list offers its toggles";
    ASSERT_TRUE(shown(tn::ROLL_BUTTON));
    EXPECT_FALSE(shown(tn::EDIT_SAVE_BUTTON));
    // The style sheet is the visible sign of a pick. Its text is kept to show that the pick
    // changes it and that Cancel brings back exactly the same look.
    const std::string toggle_sheet = find(toggle)->styleSheet().toStdString();
    // The whole file is kept as text, so any write by Cancel that alters a single character would
    // show.
    const std::string list_before = read_file(sandbox.cfg.get_custom_whitelist_file_path());

    click(toggle);
    EXPECT_TRUE(shown(tn::EDIT_SAVE_BUTTON));
    EXPECT_TRUE(shown(tn::EDIT_CANCEL_BUTTON));
    EXPECT_FALSE(shown(tn::ROLL_BUTTON));
    EXPECT_FALSE(shown(tn::START_RACE_BUTTON));
    EXPECT_NE(find(toggle)->styleSheet().toStdString(), toggle_sheet) << "the toggle shows it is picked";

    click(tn::EDIT_CANCEL_BUTTON);
    EXPECT_FALSE(shown(tn::EDIT_SAVE_BUTTON));
    EXPECT_FALSE(shown(tn::EDIT_CANCEL_BUTTON));
    EXPECT_TRUE(shown(tn::ROLL_BUTTON));
    EXPECT_TRUE(shown(tn::START_RACE_BUTTON));
    EXPECT_EQ(find(toggle)->styleSheet().toStdString(), toggle_sheet);
    EXPECT_EQ(read_file(sandbox.cfg.get_custom_whitelist_file_path()), list_before) << "Cancel writes nothing";

    // Cancel has put the toggle back to unpicked, so this click picks it anew for the save.
    click(toggle);
    click(tn::EDIT_SAVE_BUTTON);
    pump_events(50);
    EXPECT_FALSE(shown(tn::EDIT_SAVE_BUTTON)) << boxes_text();
    EXPECT_TRUE(shown(tn::ROLL_BUTTON));
    const std::string list_after = read_file(sandbox.cfg.get_custom_whitelist_file_path());
    ASSERT_NE(list_after, list_before) << boxes_text() << log.text();
    // The drawn track's row now carries the flag; nothing else changed.
    const std::vector<std::string> changed = rewritten_rows(list_before, list_after);
    // One flag on one track must rewrite one row. The prefix checked next ties that row to the
    // track this world draws.
    ASSERT_EQ(changed.size(), 1u) << list_after;
    EXPECT_TRUE(changed.front().starts_with("track,spa")) << changed.front();
}

TEST_F(TournamentClicks, TheSideToggleFlipsTheTableButNotDuringASpin) {
    open_tournament();
    start_in_mode("triple");
    const std::string table = app().tournament.tournament_side_panel_mode;
    // The table is painted rather than built from widgets, so two pictures of the canvas are
    // compared instead of texts.
    const QImage canvas = find<QWidget>(tn::SIDE_CANVAS)->grab().toImage();
    click(tn::SIDE_TOGGLE);
    EXPECT_NE(app().tournament.tournament_side_panel_mode, table);
    pump_events(20);
    EXPECT_NE(find<QWidget>(tn::SIDE_CANVAS)->grab().toImage(), canvas) << "the other table is painted";
    // Back to the first table, so that the check during the spin has a known mode to compare with.
    click(tn::SIDE_TOGGLE);
    ASSERT_EQ(app().tournament.tournament_side_panel_mode, table);

    click(tn::ROLL_BUTTON);
    ASSERT_TRUE(app().tournament.spin_animation_active);
    EXPECT_FALSE(find(tn::SIDE_TOGGLE)->isEnabled());
    click(tn::SIDE_TOGGLE);
    EXPECT_EQ(app().tournament.tournament_side_panel_mode, table) << "a click during the spin changes nothing";
    ASSERT_TRUE(pump_until([this] { return !app().tournament.spin_animation_active; }, 20000));
    // The wait ends as soon as the animation flag falls; these 20 ms let the screen catch up
    // before the button is checked.
    pump_events(20);
    EXPECT_TRUE(find(tn::SIDE_TOGGLE)->isEnabled());
    click(tn::SIDE_TOGGLE);
    EXPECT_NE(app().tournament.tournament_side_panel_mode, table);
}

TEST_F(TournamentClicks, ResetIsDisabledDuringASpin) {
    open_tournament();
    start_in_mode("triple");
    ASSERT_TRUE(enabled(tn::RESET_BUTTON));
    click(tn::ROLL_BUTTON);
    ASSERT_TRUE(app().tournament.spin_animation_active);
    // isEnabled is asked directly, since enabled() would also be false for a button that is only
    // hidden.
    EXPECT_FALSE(find(tn::RESET_BUTTON)->isEnabled());
    click(tn::RESET_BUTTON);
    // A reset would end the tournament, so the started flag still being set shows that the
    // disabled button passed nothing on.
    EXPECT_TRUE(app().tournament.tournament_started) << "a click during the spin resets nothing";
    ASSERT_TRUE(pump_until([this] { return !app().tournament.spin_animation_active; }, 20000));
    pump_events(20);
    EXPECT_TRUE(find(tn::RESET_BUTTON)->isEnabled());
}

}  // namespace test_tournament_clicks
