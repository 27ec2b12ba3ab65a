// The tournament screen's presenter over the running hub: nothing before the build, one
// timing line a second, the state refresh's eight steps and the localization's order, an
// unchanged refresh that sets no widget, and the spin card's clicks reaching the hub. The
// frame is built on its own here; the last tests go through the window's own screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "app/screens/tournament/tournament_presenter.h"
#include "app/screens/tournament/tournament_screen.h"
#include "fixtures/log_capture.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/spin_settings_panel.h"
#include "ui/screens/tournament/tournament_frame.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace tournament_presenter_test {

namespace at = quelvar::app::tournament;
namespace ut = quelvar::ui::tournament;
namespace theme = quelvar::ui::theme;
using quelvar::testing::LogCapture;
using quelvar::testing::main_window_hub::MainWindowHub;
using quelvar::testing::main_window_hub::pump_events;

// The presenter is not marked built here. Each test does that itself, which lets the first one
// look at the state before the build and lets others swap hooks or set the mode first.
class TournamentPresenterHub : public MainWindowHub {
protected:
    // The hub has to be running before the screen is built, because the screen is built over
    // app().
    void SetUp() override {
        MainWindowHub::SetUp();
        start();
        screen = at::build_tournament_screen(nullptr, app());
        // The frame is built without a parent, so no Qt parent will delete it and this pointer
        // becomes its one owner.
        owned.reset(screen.frame);
        owned->resize(1510, 900);
        // The presenter reads the time from the fixture's field, so time stands still unless a
        // test moves it and no test has to sleep for a second.
        presenter().set_clock([this] { return clock_seconds; });
    }

    at::TournamentPresenter& presenter() { return *screen.presenter; }
    ut::TournamentFrame& frame() { return *screen.frame; }
    ut::SpinSettingsPanel& spin() { return *frame().spin_panel(); }
    // Matches only the fixed beginning of the line, so the count does not depend on the measured
    // time.
    std::size_t timing_lines(const LogCapture& log) const {
        return log.count("timing Qt Tournament refresh: elapsed=");
    }
    // A click as a person makes it, at the button's middle.
    void click_button(QPushButton* button) {
        ASSERT_NE(button, nullptr);
        // The event goes straight to the button, even a disabled one, which ignores it. The
        // locked-mode test relies on that.
        QTest::mouseClick(button, Qt::LeftButton);
        pump_events(5);
    }

    at::TournamentScreen screen;
    // Resetting this destroys the frame and the presenter with it, after which the pointers in
    // screen must not be used.
    std::unique_ptr<ut::TournamentFrame> owned;
    // In seconds. It moves only where a test adds to it.
    double clock_seconds = 100.0;
};

TEST_F(TournamentPresenterHub, ARefreshBeforeTheBuildDoesNothing) {
    LogCapture log;
    int hooks = 0;
    // The hooks are replaced by counters, so a refresh that ran too early would show even if it
    // changed no text.
    presenter().steps().refresh_status = [&] { ++hooks; };
    presenter().steps().localize_status = [&] { ++hooks; };
    presenter().refresh_all();
    EXPECT_EQ(hooks, 0);
    EXPECT_TRUE(spin().title_label()->text().isEmpty()) << "no text before the build is done";
    EXPECT_EQ(timing_lines(log), 0u);

    presenter().mark_built();
    presenter().refresh_all();
    // The early call added nothing. The one after the build ran the state refresh and the
    // localization once each, which makes two.
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(spin().title_label()->text().toStdString(), app().tr("spin_settings"));
    EXPECT_EQ(spin().start_button()->text().toStdString(), app().tr("btn_start_tour"));
    EXPECT_EQ(spin().mode_button("joker")->text().toStdString(), app().tr("spin_mode_joker"));
}

TEST_F(TournamentPresenterHub, TwoRefreshesWithinASecondWriteOneTimingLine) {
    presenter().mark_built();
    LogCapture log;
    presenter().refresh_all();
    // The clock goes 100.0, 100.6, 101.0. The second refresh is only 0.6 s after the written line
    // and stays silent; the third is a full second after it and writes again.
    clock_seconds += 0.6;
    presenter().refresh_all();
    EXPECT_EQ(timing_lines(log), 1u) << log.text();
    clock_seconds += 0.4;
    presenter().refresh_all();
    EXPECT_EQ(timing_lines(log), 2u) << "a second after the first line";
    // The clock does not move during a refresh, so start and end read the same time and the
    // elapsed value is exactly 0 ms.
    EXPECT_EQ(log.count("[debug] timing Qt Tournament refresh: elapsed=0ms"), 2u) << log.text();
}

TEST_F(TournamentPresenterHub, TheStateRefreshRunsItsEightStepsInOrder) {
    presenter().mark_built();
    std::vector<std::string> steps;
    // The hub's own updater is kept and called from the replacement, so the tab bar still
    // refreshes while its turn is recorded.
    auto tab_bar = app().mode_screens.refresh_mode_tab_bar;
    app().mode_screens.refresh_mode_tab_bar = [&, tab_bar] {
        // Each entry notes what the frame looks like at that moment. This makes steps without a
        // hook visible: the raising of the co-op panel and the hiding of the start button.
        steps.push_back(frame().coop_panel_raised() ? "tab bar (co-op raised)" : "tab bar");
        if (tab_bar) tab_bar();
    };
    app().coop.coop_mode_active = true;
    at::TournamentSectionSteps& hooks = presenter().steps();
    hooks.refresh_coop_settings = [&] {
        steps.push_back(std::string("coop settings") + (frame().coop_panel_raised() ? " (co-op raised)" : "") +
                        (spin().start_shown() ? "" : " (start hidden)"));
    };
    hooks.refresh_preview_slots = [&] { steps.push_back("preview slots"); };
    hooks.refresh_actions = [&] { steps.push_back("actions"); };
    hooks.refresh_status = [&] { steps.push_back("status"); };
    hooks.draw_side_content = [&] { steps.push_back("side content"); };
    presenter().refresh_state();
    // Six steps are recorded by name. The other two show in the text: the tab bar ran with the
    // co-op panel not yet raised, and by the co-op settings the panel was up and the start button
    // hidden, so both happened in between.
    EXPECT_EQ(steps, (std::vector<std::string>{"tab bar", "coop settings (co-op raised) (start hidden)",
                                               "preview slots", "actions", "status", "side content"}));

    app().coop.coop_mode_active = false;
    steps.clear();
    presenter().refresh_state();
    // The tab bar still sees the panel raised by the previous refresh, because it runs before the
    // switch back to the spin card.
    EXPECT_EQ(steps.at(0), "tab bar (co-op raised)");
    EXPECT_EQ(steps.at(1), "coop settings") << "solo: the spin card again, its start shown";
}

TEST_F(TournamentPresenterHub, TheTextsGoInTheListsOrder) {
    presenter().mark_built();
    std::vector<std::string> order;
    // Makes a hook that records its own name plus whichever spin card texts are already set. The
    // name is captured by value, since the parameter is gone by the time the hook runs.
    const auto note = [&](const std::string& what) {
        return [&, what] {
            std::string seen = what;
            if (!spin().title_label()->text().isEmpty()) seen += " +title";
            if (!spin().start_button()->text().isEmpty()) seen += " +start";
            if (!spin().mode_button("single")->text().isEmpty()) seen += " +modes";
            order.push_back(seen);
        };
    };
    at::TournamentSectionSteps& hooks = presenter().steps();
    hooks.localize_coop = note("coop");
    hooks.localize_status = note("status");
    hooks.localize_preview_slots = note("preview");
    hooks.localize_actions = note("actions");
    hooks.localize_side = note("side");
    hooks.refresh_side_title = note("side title");
    hooks.refresh_coop_role_menu_values = note("role menu");
    hooks.refresh_coop_hint = note("hint");
    // The build is marked but nothing has been refreshed, so the card's texts start out empty. The
    // title must be there before the first hook, while the start and mode texts must appear
    // between "side" and "side title".
    presenter().refresh_localization();
    EXPECT_EQ(order, (std::vector<std::string>{"coop +title", "status +title", "preview +title", "actions +title",
                                               "side +title", "side title +title +start +modes",
                                               "role menu +title +start +modes", "hint +title +start +modes"}));
}

TEST_F(TournamentPresenterHub, ARefreshWithNothingChangedSetsNoWidget) {
    presenter().mark_built();
    presenter().refresh_all();
    pump_events(5);
    // Created after the first full refresh, so the tally leaves out the sets that filled the
    // screen. Events are pumped before the check as well, to catch a set that comes late.
    quelvar::ui::WidgetSetTally tally;
    presenter().refresh_all();
    pump_events(5);
    EXPECT_EQ(tally.sets(), 0u);

    app().tournament.spin_mode = "single";
    presenter().refresh_all();
    EXPECT_GT(tally.sets(), 0u) << "a change is shown";
}

TEST_F(TournamentPresenterHub, ClickingAModeChoosesItAndTheCardFollows) {
    presenter().mark_built();
    // Starts from another mode, so the click on joker is a real change and triple has a highlight
    // to lose.
    app().tournament.spin_mode = "triple";
    presenter().refresh_all();
    owned->show();
    pump_events(5);
    click_button(spin().mode_button("joker"));
    EXPECT_EQ(app().tournament.spin_mode, "joker");
    // This frame stands outside the window, so the test refreshes it by hand after the click. The
    // window's own screen gets its refresh from the hub.
    presenter().refresh_all();
    // The chosen mode has the accent fill with black text and the one left behind goes back to
    // blue. With a mode chosen, the start button is enabled.
    EXPECT_EQ(spin().mode_look("joker").fill, std::string(theme::ACCENT));
    EXPECT_EQ(spin().mode_look("joker").text_color, "black");
    EXPECT_EQ(spin().mode_look("triple").fill, std::string(theme::BTN_BLUE));
    EXPECT_TRUE(spin().start_look().enabled);
}

TEST_F(TournamentPresenterHub, StartingATournamentLocksTheModes) {
    presenter().mark_built();
    app().tournament.spin_mode = "single";
    presenter().refresh_all();
    owned->show();
    pump_events(5);
    click_button(spin().start_button());
    // On failure the hub's message boxes are printed, as one of them may tell why the start was
    // refused.
    ASSERT_TRUE(app().tournament.tournament_started) << ::testing::PrintToString(sandbox.boxes.lines());
    presenter().refresh_all();
    for (const std::string& mode : spin().mode_ids()) EXPECT_FALSE(spin().mode_button(mode)->isEnabled()) << mode;
    // Disabled does not mean greyed here: the chosen mode keeps its accent fill, while the start
    // button takes the disabled one.
    EXPECT_EQ(spin().mode_look("single").fill, std::string(theme::ACCENT)) << "the chosen mode stays lit";
    EXPECT_FALSE(spin().start_button()->isEnabled());
    EXPECT_EQ(spin().start_look().fill, std::string(theme::BTN_DISABLED));
    click_button(spin().mode_button("joker"));
    EXPECT_EQ(app().tournament.spin_mode, "single");
}

// The pictures of the frame with the spin card in each of its states.
TEST_F(TournamentPresenterHub, PicturesOfTheSpinCardsStates) {
    presenter().mark_built();
    owned->show();
    // With no mode chosen, the first picture shows the card before any choice.
    app().tournament.spin_mode.clear();
    presenter().refresh_all();
    pump_events(5);
    EXPECT_FALSE(quelvar::testing::save_to_gallery(frame(), "tournament_frame_before_start").empty());
    // The literals are turned into std::string so that the picture's name can be joined with +
    // below.
    for (const std::string mode : {"single", "triple", "joker"}) {
        click_button(spin().mode_button(mode));
        presenter().refresh_all();
        pump_events(5);
        EXPECT_FALSE(quelvar::testing::save_to_gallery(frame(), "tournament_frame_" + mode).empty());
    }
    // The loop ended on joker, so the started picture shows a joker tournament.
    click_button(spin().start_button());
    presenter().refresh_all();
    pump_events(5);
    EXPECT_FALSE(quelvar::testing::save_to_gallery(frame(), "tournament_frame_started").empty());
}

// The window's own screen: built by the registered factory, shown with its mode, refreshed
// by the hub's own updaters after each click.
TEST_F(TournamentPresenterHub, TheWindowShowsTheRealScreenAndItFollowsTheHub) {
    app().select_main_menu_mode("tournament");
    // Gives the mode switch time to finish before the screen is examined.
    pump_events(400);
    EXPECT_FALSE(content().placeholder_shown());
    EXPECT_TRUE(content().is_raised("tournament"));
    EXPECT_TRUE(app().spin.custom_tk_tournament_visible);
    // Looked up by name in the window, so these are the buttons of the screen the window built and
    // not those of the fixture's separate frame.
    auto* joker = find<QPushButton>(ut::names::spin_mode_button("joker"));
    auto* start_button = find<QPushButton>(ut::names::START_TOUR_BUTTON);
    ASSERT_TRUE(joker && start_button);
    EXPECT_EQ(joker->text().toStdString(), app().tr("spin_mode_joker"));

    click_button(joker);
    EXPECT_EQ(app().tournament.spin_mode, "joker");
    // The theme colour goes through QColor, whose name() gives lower-case #rrggbb, so the search
    // follows the form used in the style sheet and not the spelling of the constant.
    EXPECT_TRUE(joker->styleSheet().contains(QColor::fromString(quelvar::ui::qs(theme::ACCENT)).name()))
        << "the hub's own refresh lit it";

    click_button(start_button);
    ASSERT_TRUE(app().tournament.tournament_started);
    EXPECT_FALSE(joker->isEnabled()) << "the start refreshed the screen";
    EXPECT_FALSE(start_button->isEnabled());
    EXPECT_FALSE(quelvar::testing::save_to_gallery(root(), "tournament_frame_in_window_started").empty());

    app().select_main_menu_mode("academy");
    pump_events(400);
    EXPECT_FALSE(app().spin.custom_tk_tournament_visible);
}

TEST_F(TournamentPresenterHub, ThePresenterAndWhatItKeepsGoWithTheFrame) {
    auto kept = std::make_shared<int>(7);
    std::weak_ptr<int> watch = kept;
    // The pointer is moved in, so the presenter becomes the sole owner and the weak pointer
    // expires exactly when the presenter lets go.
    presenter().keep_alive(std::move(kept));
    EXPECT_FALSE(watch.expired());
    owned.reset();
    EXPECT_TRUE(watch.expired());
}

// A start redraws the screen for the preset and for the spin buttons (four updaters) before the
// leaderboard's and the save's own redraws.
class TournamentStartRedraws : public MainWindowHub {
protected:
    quelvar::testing::main_window_hub::CountingScreen screen;
    // Declared after screen because it is built from screen.factory(). Members are destroyed in
    // reverse order, so the registration goes before the screen it refers to.
    quelvar::app::main_window::ScopedScreenFactory factory{"tournament", screen.factory()};
};

TEST_F(TournamentStartRedraws, AStartRedrawsTheScreenForThePresetAndTheSpinButtons) {
    start();
    app().select_main_menu_mode("tournament");
    pump_events(400);
    app().tournament.spin_mode = "triple";
    // Opening the mode redraws the screen too, so only the difference from this count is checked.
    const int before = screen.redraws;
    // The preset update and the three spin button updates make four redraws, and the leaderboard
    // and the stats line bring them to six. A new updater in the start path changes this number.
    app().start_tournament();
    ASSERT_TRUE(app().tournament.tournament_started);
    // update_preset_buttons, update_spin_buttons (save buttons, start button, start-race
    // visibility), the leaderboard and the stats line after the save.
    EXPECT_EQ(screen.redraws - before, 6);
}

}  // namespace tournament_presenter_test
