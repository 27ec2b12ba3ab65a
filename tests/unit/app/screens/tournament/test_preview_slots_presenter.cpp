// The preview slots over a real application object, with the real panel built on its own and
// driven by clicks: the joker locks chosen on the slot cards, the spin animation's drawing, the
// picture cache, and the exclusion toggles with the edit mode they start, end and give up.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include "app/screens/tournament/preview_slots_presenter.h"
#include "fixtures/app_sandbox.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/preview_panel.h"
#include "ui/widgets/slot_exclusion_controls.h"

namespace preview_slots_presenter_test {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::app::tournament::PreviewSlotsPresenter;
using quelvar::app::tournament::TournamentViewState;
using quelvar::ui::tournament::PreviewPanel;

// Runs a real hub in a sandbox with a preview panel and its presenter, and follows state in both
// directions. Tests write draws, spin modes and flags straight into the application's state, then
// call refresh and read the widgets. Clicks travel the other way: cards and save buttons change
// the joker locks, and exclusion toggles change the edit state held in the shared view. The spin
// animation draws through slot operations that the fixture lends to the application. Pending edits
// and cached pictures outlive a single refresh, so several tests compare counters or picture keys
// before and after one.
const ordered_json kCar = {{"Type", "car"}, {"ID", "abarth500"}, {"Name", "Abarth 500"}};
const ordered_json kTrack = {{"Type", "track"}, {"ID", "spa"}, {"ID_layout", "gp"}, {"Name", "Spa-Francorchamps"}};
const ordered_json kWeather = {{"Type", "weather"}, {"ID", "3_clear"}, {"Name", "Clear"}, {"Weather_Type", "15"}};
// The draw's keys differ from the slot names the panel uses: sun fills the Time slot, and weather,
// track and car fill their namesakes. The sun is a plain string while the others are objects with
// a Name for the title.
const ordered_json kDraw = {{"sun", "14:30"}, {"weather", kWeather}, {"track", kTrack}, {"car", kCar}};

// Panel, presenter and application point at each other through callbacks and raw pointers, so the
// order of building and taking down matters.
class PreviewSlotsHub : public HubTest {
protected:
    void SetUp() override {
        // Assets are put in the sandbox before the hub starts, so they are in place for anything
        // it loads on starting.
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json", "time_morning.png", "time_day.png",
                                    "time_evening.png", "time_night.png"});
        // The weather pictures we ship, so a drawn weather shows its own.
        std::filesystem::copy(std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / "weather_preview",
                              sandbox.assets / "weather_preview", std::filesystem::copy_options::recursive);
        sandbox.start_hub();
        // The panel has no Qt parent, so the unique_ptr is its sole owner. It must exist before
        // the presenter, which is given a reference to it.
        panel = std::make_unique<PreviewPanel>(nullptr, [this](const std::string& key) { return app().tr(key); });
        presenter = std::make_unique<PreviewSlotsPresenter>(app(), *panel, view);
        // Counts how often the action row is told to refresh; the edit-mode tests compare this
        // number before and after a change.
        view.links.refresh_actions = [this] { ++action_refreshes; };
        view.links.clear_exclusion_selection = [this] { presenter->clear_exclusion_selection(); };
        // The screen as the main window knows it: shown, so the hub's refreshes reach it.
        auto& screen = app().main_window.screens["tournament"];
        screen.enabled = true;
        screen.visible = true;
        // A raw pointer to a panel the fixture owns. The entry has to leave the screens map before
        // the panel is destroyed, or the hub would be left with a dangling frame.
        screen.frame = panel.get();
        screen.refresh_all = [this] { presenter->refresh(); };
        app().tournament.main_menu_mode = "tournament";
        // Gives the spin code its way to draw on this panel, and lets the tests call the same
        // setters directly.
        app().spin.tournament_ctk_frame = presenter->slot_operations();
        presenter->refresh_localization();
        // In Qt a child reports itself visible only if its ancestors are shown too. Without this
        // call each isVisible check on a border or button would be false.
        panel->show();
    }
    void TearDown() override {
        // The application lets go of the slot operations and the screen entry first, then the
        // presenter goes, and the panel it draws on goes last.
        app().spin.tournament_ctk_frame.reset();
        app().main_window.screens.erase("tournament");
        presenter.reset();
        panel.reset();
    }

    // A started joker stage with everything drawn, the joker panel open, two spins and two
    // jokers left, nothing locked.
    void joker_stage() {
        // Locks and commitments are emptied on each call, so a test can return here between cases.
        // The awaited race result and the running animation are not touched; a test that sets them
        // must clear them itself.
        auto& t = app().tournament;
        app().progress.selected_preset = "pro";
        t.tournament_started = true;
        t.spin_mode = "joker";
        t.remaining_spins = 2;
        t.joker_remaining = 2;
        t.joker_panel_active = true;
        t.joker_locked_slots = ordered_json::array();
        t.joker_committed_slots = ordered_json::array();
        t.current_selection = kDraw;
        app().tournament.gacha_comment_display.set("A quick car on a long track.");
        presenter->refresh();
    }
    // A custom content list and a full draw at rest: the toggles are offered.
    void edit_stage() {
        // Leaves co-op mode, the joker panel flag, the animation flag and committed slots as they
        // are. A test that changed one of them has to reset it before calling this again, or the
        // toggles may stay hidden.
        app().settings.app_settings["whitelist_mode"] = "custom";
        app().tournament.tournament_started = true;
        app().tournament.spin_mode = "triple";
        app().tournament.remaining_spins = 2;
        app().tournament.current_selection = kDraw;
        presenter->refresh();
    }

    void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
        // A failed ASSERT leaves this helper but not the calling test, which goes on without the
        // click having happened.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, button, {}, widget->rect().center());
    }
    QPushButton* toggle(const char* slot, const char* flag) { return panel->exclusion_controls(slot)->button(flag); }
    bool border(const char* slot) { return panel->save_border(slot)->isVisible(); }
    // Pixmaps that share the same data have the same cache key. Equal keys therefore mean the very
    // same picture was put back, not one that merely looks alike.
    qint64 picture_key(const char* slot) { return panel->slot_picture(slot)->pixmap().cacheKey(); }

    TournamentViewState view;
    std::unique_ptr<PreviewPanel> panel;
    std::unique_ptr<PreviewSlotsPresenter> presenter;
    int action_refreshes = 0;
};

TEST_F(PreviewSlotsHub, AnEmptyDrawShowsPlaceholdersAndNoButtons) {
    presenter->refresh();
    for (const char* slot : {"Time", "Weather", "Track", "Car"}) {
        EXPECT_EQ(panel->slot_title(slot)->text(), "") << slot;
        // An empty slot still has a picture to show, so the placeholder is checked as a non-null
        // pixmap beside an empty title.
        EXPECT_FALSE(panel->slot_picture(slot)->pixmap().isNull()) << slot;
        EXPECT_FALSE(panel->save_button(slot)->isVisible()) << slot;
        EXPECT_FALSE(border(slot)) << slot;
        // WA_SetCursor is set once a widget has a cursor of its own; these tests read it as the
        // sign that a card is clickable.
        EXPECT_FALSE(panel->slot_title(slot)->testAttribute(Qt::WA_SetCursor)) << slot;
    }
    EXPECT_EQ(panel->title_label()->text().toStdString(), app().tr("tournament_gacha_title"));
    quelvar::testing::save_to_gallery(*panel, "tournament_preview_empty");
}

TEST_F(PreviewSlotsHub, ADrawnStageShowsTitlesAndTheComment) {
    app().tournament.current_selection = kDraw;
    app().tournament.gacha_comment_display.set("A quick car on a long track.");
    presenter->refresh();
    EXPECT_EQ(panel->slot_title("Time")->text(), "14:30");
    EXPECT_EQ(panel->slot_title("Car")->text(), "Abarth 500");
    EXPECT_EQ(panel->comment_label()->text(), "A quick car on a long track.");
    // A draw alone does not bring up the save buttons; no joker stage has been set up here.
    for (const char* slot : {"Time", "Weather", "Track", "Car"}) EXPECT_FALSE(panel->save_button(slot)->isVisible());
    quelvar::testing::save_to_gallery(*panel, "tournament_preview_drawn");
}

TEST_F(PreviewSlotsHub, InJokerModeTwoCardClicksLockTwoSlotsAndAThirdIsRefusedWithoutAJoker) {
    joker_stage();
    EXPECT_TRUE(panel->save_button("Car")->isVisible());
    EXPECT_TRUE(panel->save_button("Car")->isEnabled());
    EXPECT_EQ(panel->slot_picture("Car")->cursor().shape(), Qt::PointingHandCursor);

    // Picture and title are both click targets, so one of each is used. The locks are listed in
    // the order of the clicks.
    click(panel->slot_picture("Car"));
    click(panel->slot_title("Track"));
    EXPECT_EQ(app().tournament.joker_locked_slots, ordered_json({"car", "track"}));
    EXPECT_TRUE(border("Car"));
    EXPECT_TRUE(border("Track"));
    EXPECT_FALSE(border("Weather"));
    EXPECT_EQ(panel->save_button("Car")->text().toStdString(), app().tr("btn_locked"));
    // Two jokers to begin with and two locks leave none available, though neither slot has been
    // committed yet.
    EXPECT_EQ(app().get_joker_available_count(), 0);

    // Both jokers are spoken for: the weather card is no longer clickable and its button grey.
    EXPECT_FALSE(panel->save_button("Weather")->isEnabled());
    EXPECT_FALSE(panel->slot_picture("Weather")->testAttribute(Qt::WA_SetCursor));
    click(panel->slot_picture("Weather"));
    EXPECT_EQ(app().tournament.joker_locked_slots, ordered_json({"car", "track"}));
    EXPECT_FALSE(border("Weather"));
    quelvar::testing::save_to_gallery(*panel, "tournament_preview_joker_locks");

    // The border lies over the card, and a click there still reaches the picture under it.
    QLabel* picture = panel->slot_picture("Car");
    QWidget* card = panel->slot_card("Car");
    // The test's click is delivered straight to the widget it names and would arrive even under an
    // opaque border. childAt does the lookup by position instead, and needs the picture's centre
    // translated into the card's coordinates.
    EXPECT_EQ(card->childAt(picture->mapTo(card, picture->rect().center())), picture);
    EXPECT_EQ(panel->save_border("Car")->geometry(), card->rect());

    // A locked card is still clickable without a free joker: the click frees it.
    click(panel->slot_picture("Car"));
    EXPECT_EQ(app().tournament.joker_locked_slots, ordered_json({"track"}));
    EXPECT_FALSE(border("Car"));
}

TEST_F(PreviewSlotsHub, TheSaveButtonLocksItsSlot) {
    joker_stage();
    // The button leads to the same lock and border as a click on the card itself.
    click(panel->save_button("Weather"));
    EXPECT_EQ(app().tournament.joker_locked_slots, ordered_json({"weather"}));
    EXPECT_TRUE(border("Weather"));
}

TEST_F(PreviewSlotsHub, TheGuardRefusesACardClickAndNothingChanges) {
    struct Case {
        const char* what;
        std::function<void(quelvar::app::QuelvarApp&)> set;
        Qt::MouseButton button = Qt::LeftButton;
    };
    // Each case breaks one condition of an otherwise clickable Car card. In the last one the state
    // stays valid and the mouse button alone is wrong.
    const std::vector<Case> cases = {
        {"another spin mode", [](auto& a) { a.tournament.spin_mode = "triple"; }},
        {"a race result awaited", [](auto& a) { a.tournament.awaiting_race_result = true; }},
        {"the animation runs", [](auto& a) { a.tournament.spin_animation_active = true; }},
        {"the panel closed", [](auto& a) { a.tournament.joker_panel_active = false; }},
        {"no spins left", [](auto& a) { a.tournament.remaining_spins = 0; }},
        {"nothing drawn for the slot", [](auto& a) { a.tournament.current_selection["car"] = nullptr; }},
        {"committed", [](auto& a) { a.tournament.joker_committed_slots = {"car"}; }},
        {"no joker free", [](auto& a) { a.tournament.joker_remaining = 0; }},
        {"the right button", [](auto&) {}, Qt::RightButton},
    };
    for (const Case& c : cases) {
        // Starting from the full stage again undoes the previous case's edits to the mode, spins,
        // jokers, draw and commitments.
        joker_stage();
        c.set(app());
        presenter->refresh();
        // Saving first puts the case's own change into the career file. Any difference after the
        // clicks must then come from the clicks.
        app().save_tournament();
        const std::string before = sandbox.career_bytes();
        const ordered_json locks = app().tournament.joker_locked_slots;
        const bool border_before = border("Car");
        click(panel->slot_picture("Car"), c.button);
        click(panel->slot_title("Car"), c.button);
        EXPECT_EQ(app().tournament.joker_locked_slots, locks) << c.what;
        EXPECT_EQ(border("Car"), border_before) << c.what;
        EXPECT_EQ(sandbox.career_bytes(), before) << c.what;
        // joker_stage does not reset these two, and either one left on would refuse the clicks in
        // later cases for the wrong reason.
        app().tournament.awaiting_race_result = false;
        app().tournament.spin_animation_active = false;
    }
}

TEST_F(PreviewSlotsHub, TheAnimationSettersDrawTheirSlotAndARefreshPutsTheCachedPictureBack) {
    joker_stage();
    const auto& ops = *app().spin.tournament_ctk_frame;
    // Keys and render count are taken after the stage's refresh, when the cache already holds the
    // pictures that should come back.
    const qint64 track_before = picture_key("Track");
    const qint64 car_before = picture_key("Car");
    const std::size_t renders = presenter->picture_renders();

    ops.set_preview_slot_title("Track", "Monza");
    ops.set_preview_slot_text("Track", "/");
    EXPECT_EQ(panel->slot_title("Track")->text(), "Monza");
    EXPECT_NE(picture_key("Track"), track_before);
    // Drawing on Track must leave its neighbours alone, so Car's title and picture are compared as
    // well.
    EXPECT_EQ(panel->slot_title("Car")->text(), "Abarth 500");
    EXPECT_EQ(picture_key("Car"), car_before);

    QPixmap frame(40, 20);
    frame.fill(Qt::red);
    ops.set_preview_slot_image("Weather", frame);
    // Equal keys show that the frame is passed through as it is, without being scaled or redrawn
    // on the way.
    EXPECT_EQ(picture_key("Weather"), frame.cacheKey());

    // The slot stops on a draw that holds nothing for it: no title, its text in the picture.
    ops.set_preview_slot_result("Car", ordered_json::object(), "Car");
    EXPECT_EQ(panel->slot_title("Car")->text(), "");
    EXPECT_NE(picture_key("Car"), car_before);

    // Going back to the draw needs no new rendering: the keys match the earlier pictures and the
    // count has not moved.
    presenter->refresh();
    EXPECT_EQ(picture_key("Track"), track_before);
    EXPECT_EQ(picture_key("Car"), car_before);
    EXPECT_EQ(panel->slot_title("Track")->text(), "Spa-Francorchamps");
    EXPECT_EQ(presenter->picture_renders(), renders) << "the setters leave the cache alone";
}

TEST_F(PreviewSlotsHub, MidRevealTheCommentIsBlankAndTheButtonsGrey) {
    joker_stage();
    // Locked before the animation starts, since a click during it would be refused. This gives the
    // border check below something to find.
    click(panel->slot_picture("Car"));
    auto& t = app().tournament;
    t.spin_animation_active = true;
    // Track is null while the other slots hold values, a reveal caught halfway. The two setters
    // that follow then draw the moving slot.
    t.current_selection = {{"sun", "09:15"}, {"weather", kWeather}, {"track", nullptr}, {"car", kCar}};
    presenter->refresh();
    const auto& ops = *app().spin.tournament_ctk_frame;
    ops.set_preview_slot_text("Track", "/");
    ops.set_preview_slot_title("Track", "Nordschleife");
    // The stage did set a comment, so the blank label comes from the running animation and not
    // from a lack of text.
    EXPECT_EQ(panel->comment_label()->text(), "");
    // Weather is drawn and one of the two jokers is still free, so the animation is what disables
    // this button.
    EXPECT_FALSE(panel->save_button("Weather")->isEnabled());
    EXPECT_FALSE(panel->save_button("Car")->isEnabled());
    EXPECT_TRUE(border("Car"));
    // A locked card can normally be clicked to free it; during the animation even that is off.
    EXPECT_FALSE(panel->slot_picture("Car")->testAttribute(Qt::WA_SetCursor));
    quelvar::testing::save_to_gallery(*panel, "tournament_preview_revealing");
}

TEST_F(PreviewSlotsHub, APictureIsRenderedOncePerKeyAndAgainAtAnotherScale) {
    app().tournament.current_selection = kDraw;
    presenter->refresh();
    // One rendering for each of the four slots. The later totals build on it: one changed car
    // makes 5, and all four again at a new scale make 9.
    EXPECT_EQ(presenter->picture_renders(), 4u);
    {
        // The tally lives in its own block, so it covers this one refresh and not the deliberate
        // changes further down.
        quelvar::ui::WidgetSetTally tally;
        presenter->refresh();
        EXPECT_EQ(tally.sets(), 0u) << "an unchanged refresh sets no widget";
    }
    EXPECT_EQ(presenter->picture_renders(), 4u);

    app().tournament.current_selection["car"] = {{"ID", "ks_ferrari"}, {"Name", "Ferrari"}};
    presenter->refresh();
    EXPECT_EQ(presenter->picture_renders(), 5u) << "only the changed slot";

    quelvar::ui::theme::set_scale(1.5);
    presenter->refresh();
    EXPECT_EQ(presenter->picture_renders(), 9u);
    // The scale is global to the theme and would carry over into later tests if it were left at
    // 1.5.
    quelvar::ui::theme::reset_scale();
}

TEST_F(PreviewSlotsHub, TogglesStartAndEndEditModeAndTheRowHearsOnlyOfTheEdges) {
    edit_stage();
    ASSERT_TRUE(panel->exclusion_controls("Car")->visible());
    EXPECT_FALSE(panel->exclusion_controls("Time")->visible());

    // The first flag switched on starts edit mode and gives the one refresh that goes with it.
    click(toggle("Car", "Exclude"));
    EXPECT_TRUE(view.edit.edit_mode_active);
    EXPECT_EQ(action_refreshes, 1);
    quelvar::testing::save_to_gallery(*panel, "tournament_preview_edit_mode");
    // Three flags are now on across two slots. Adding them, and then taking two away, stays inside
    // the same edit, so the count remains 1.
    click(toggle("Car", "no_night"));
    click(toggle("Track", "no_rain"));
    EXPECT_EQ(action_refreshes, 1);
    click(toggle("Track", "no_rain"));
    click(toggle("Car", "Exclude"));
    EXPECT_EQ(action_refreshes, 1);
    // no_night on Car was the last flag still on. Removing it ends edit mode and brings the second
    // refresh.
    click(toggle("Car", "no_night"));
    EXPECT_FALSE(view.edit.edit_mode_active);
    EXPECT_EQ(action_refreshes, 2);
    // Car's entry is still there with an empty set, otherwise at would throw. Dropping an edit, as
    // the next test does, empties the whole map instead.
    EXPECT_TRUE(view.edit.active_edit_exclusions.at("Car").empty());
}

TEST_F(PreviewSlotsHub, APendingEditIsDroppedWhenItsTogglesGoOrTheDrawChanges) {
    struct Case {
        const char* what;
        std::function<void(quelvar::app::QuelvarApp&)> change;
    };
    const std::vector<Case> cases = {
        {"the co-op tab", [](auto& a) { a.coop.coop_mode_active = true; }},
        {"the joker panel", [](auto& a) {
             a.tournament.spin_mode = "joker";
             a.tournament.joker_panel_active = true;
         }},
        {"a new spin", [](auto& a) { a.tournament.spin_animation_active = true; }},
        {"another draw", [](auto& a) { a.tournament.current_selection["car"] = {{"ID", "ks_ferrari"}, {"Name", "Ferrari"}}; }},
        {"the car paid with a joker", [](auto& a) { a.tournament.joker_committed_slots = {"car"}; }},
    };
    for (const Case& c : cases) {
        // Undoes what earlier cases changed and edit_stage leaves alone. Otherwise the toggles
        // could be hidden before the case has begun.
        app().coop.coop_mode_active = false;
        app().tournament.joker_panel_active = false;
        app().tournament.spin_animation_active = false;
        app().tournament.joker_committed_slots = ordered_json::array();
        edit_stage();
        ASSERT_TRUE(panel->exclusion_controls("Car")->visible()) << c.what;
        click(toggle("Car", "Exclude"));
        ASSERT_TRUE(view.edit.edit_mode_active) << c.what;
        // The counter runs on through all cases, so each one is measured from its own start, after
        // the click that began the edit.
        const int refreshes = action_refreshes;

        c.change(app());
        presenter->refresh();
        EXPECT_FALSE(view.edit.edit_mode_active) << c.what;
        // Dropping an edit has to clear three places together: the mode flag, the stored
        // exclusions and the toggles on the panel. The action row hears of it once.
        EXPECT_TRUE(view.edit.active_edit_exclusions.empty()) << c.what;
        EXPECT_TRUE(panel->exclusion_controls("Car")->selected_flags().empty()) << c.what;
        EXPECT_EQ(action_refreshes, refreshes + 1) << c.what;
    }
    // An edit on a slot still shown survives another slot hiding.
    app().tournament.spin_animation_active = false;
    app().tournament.joker_committed_slots = ordered_json::array();
    edit_stage();
    click(toggle("Track", "no_rain"));
    // Committing the car hides Car's toggles, while the pending no_rain belongs to Track and must
    // stay.
    app().tournament.joker_committed_slots = {"car"};
    presenter->refresh();
    EXPECT_FALSE(panel->exclusion_controls("Car")->visible());
    EXPECT_TRUE(view.edit.edit_mode_active);
    EXPECT_EQ(view.edit.active_edit_exclusions.at("Track"), std::set<std::string>{"no_rain"});
    // Switched off again so that nothing is pending for the last check.
    click(toggle("Track", "no_rain"));
    app().tournament.joker_committed_slots = ordered_json::array();
    // Without a pending edit the row is left alone.
    edit_stage();
    const int refreshes = action_refreshes;
    // The toggles are hidden as in the first case above, but with no edit to drop there is no
    // change of mode to report, and the count stays put.
    app().coop.coop_mode_active = true;
    presenter->refresh();
    EXPECT_EQ(action_refreshes, refreshes);
}

TEST_F(PreviewSlotsHub, ClearingTheSelectionKeepsThePendingEdit) {
    edit_stage();
    click(toggle("Track", "no_snow"));
    // Resets the toggles' look on the panel without touching the edit state in the view. After
    // this call the two disagree on purpose, so code must not infer the edit mode from the
    // selected flags.
    presenter->clear_exclusion_selection();
    EXPECT_TRUE(panel->exclusion_controls("Track")->selected_flags().empty());
    EXPECT_TRUE(view.edit.edit_mode_active);
}

}  // namespace preview_slots_presenter_test
