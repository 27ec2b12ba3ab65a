// The mode screens in the running window on timers the test drives: the start-up cover's two
// ways down, switches under the transition cover, a screen shown again, a failing show; the
// screens' factories and their log lines; the localization pass one step at a time.
#include <QLabel>
#include <QMainWindow>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/competition_gate.h"
#include "fixtures/competition_switch.h"
#include "fixtures/log_capture.h"
#include "fixtures/manual_scheduler.h"
#include "main_window_hub_fixture.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/covers.h"
#include "ui/main_window/waiting_overlay.h"

namespace quelvar::testing::main_window_hub {
namespace {

namespace mw = quelvar::app::main_window;
namespace names = quelvar::ui::main_window::names;

// The window on a scheduler the test moves; the stand-in screens of the tournament and the
// knockout are built in.
class MainWindowScreens : public MainWindowHub {
protected:
    // Started, the start-up cover taken down by its fallback, the initial mode on show.
    void start_uncovered() {
        // Two clocks are at work: pumping runs the real event loop, which shows the initial mode,
        // while the scheduler moves the test's own time. The 3000 ms reach both the short removal
        // delay and the fallback, so no start-up timer is left to mix with the delays a test
        // measures.
        sandbox.start_hub();
        pump_events(30);
        scheduler.advance(3000);
        ASSERT_FALSE(presenter().startup_cover());
    }
    bool covered() { return content().cover_shown(); }
    // The cover's idle step, then `ms` of its delay.
    void idle_then(int ms) {
        // The idle step is what plans the timed removal, so it has to run first; time advanced
        // before it would not count towards the delay.
        scheduler.run_idle();
        scheduler.advance(ms);
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the scheduler outlives the timing that refers to it and the counting screens
    // outlive the factories taken from them. All are in place before a test body starts the hub,
    // and the log therefore catches the start-up lines too.
    ManualScheduler scheduler;
    mw::ScopedWindowTiming timing{scheduler};
    CountingScreen tournament;
    CountingScreen knockout;
    mw::ScopedScreenFactory tournament_factory{"tournament", tournament.factory()};
    mw::ScopedScreenFactory knockout_factory{"knockout", knockout.factory()};
    LogCapture log;
};

TEST_F(MainWindowScreens, StartupCoverGoes200msAfterTheInitialModeIsShownUnderIt) {
    // Starts the hub directly, because the helper would already have taken the cover down.
    sandbox.start_hub();
    ASSERT_TRUE(presenter().startup_cover());
    EXPECT_FALSE(quelvar::testing::save_to_gallery(root(), "main_window_startup_cover").empty());
    pump_events(30);  // the first display's step: the initial mode under the cover
    EXPECT_TRUE(content().is_raised("academy"));
    // Two removals are pending now: the short one planned when the initial mode came on show, and
    // the fallback at 3000 ms.
    EXPECT_EQ(scheduler.timed_delays(), (std::vector<long long>{quelvar::app::STARTUP_COVER_HIDE_DELAY_MS, 3000}));
    // Stopping 1 ms short and then taking the last step pins the delay at exactly 200 ms from both
    // sides.
    scheduler.advance(199);
    EXPECT_TRUE(presenter().startup_cover());
    scheduler.advance(1);
    EXPECT_FALSE(presenter().startup_cover());
    scheduler.advance(3000);  // the fallback finds nothing to take down
    EXPECT_FALSE(presenter().startup_cover());
}

// This process's resident anonymous memory (its heaps and buffers), in MiB.
double resident_anonymous_mib() {
    // Linux reports this figure in kB. The label is 8 characters long, and the number parser skips
    // the blanks after it and stops at the unit, so 51200 kB comes out as 50 MiB. If the line is
    // absent both readings are 0, and the final comparison, 0 below -16, fails instead of passing.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;
    }
    return 0;
}

// What the start allocated and freed goes back to the system once its cover is gone, not kept
// resident beside a window that waits for the player; the window then works as before.
class MemoryFault : public MainWindowScreens {};

TEST_F(MemoryFault, WhatTheStartFreedGoesBackOnceTheCoverIsGone) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator holds freed memory in its quarantine and gives back none";
#endif
    sandbox.start_hub();
    pump_events(30);  // the initial mode under the cover
    ASSERT_TRUE(presenter().startup_cover());
    // Freed as a start frees it: 32 MiB of small pieces, written, and all but every 64th freed,
    // so the allocator cannot hand them back by shrinking its heap's top.
    std::vector<std::unique_ptr<char[]>> stay;
    {
        std::vector<std::unique_ptr<char[]>> pieces;
        // 32768 pieces of 1000 bytes are 32,768,000 bytes, a little over 31 MiB.
        for (int i = 0; i < 32 * 1024; ++i) {
            pieces.push_back(std::make_unique<char[]>(1000));
            // Memory that is allocated but not written need not become resident, so each piece is
            // filled to make it show up in the measurement.
            std::memset(pieces.back().get(), i & 0xff, 1000);
        }
        // Reading each piece into a volatile keeps the compiler from dropping the writes, or the
        // allocations themselves, as unused.
        volatile char sink = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            sink = static_cast<char>(sink + pieces[i][999]);
            // Keeps pieces 63, 127, 191 and so on, 512 in all or about half a MiB. They lie
            // scattered through the heap and stay alive to the end of the test, while the others
            // are freed when the block closes.
            if (i % 64 == 63) stay.push_back(std::move(pieces[i]));
        }
    }
    // Measured after the freeing and with the cover still up, so the freed pieces should still
    // count as resident here.
    const double covered_mib = resident_anonymous_mib();
    scheduler.advance(quelvar::app::STARTUP_COVER_HIDE_DELAY_MS - 1);
    // The margins leave room for other changes in memory. From 120 MiB, the reading must stay
    // above 112 before the cover goes and fall below 104 afterwards, which is about half of what
    // was freed.
    EXPECT_GT(resident_anonymous_mib(), covered_mib - 8) << "given back before the cover went";
    scheduler.advance(1);
    ASSERT_FALSE(presenter().startup_cover());
    pump_events(20);
    EXPECT_LT(resident_anonymous_mib(), covered_mib - 16) << "from " << covered_mib << " MiB";
    // Giving the memory back must not harm what is still in use, so one complete switch is run
    // afterwards.
    app().select_main_menu_mode("tournament");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    EXPECT_TRUE(content().is_raised("tournament"));
    EXPECT_EQ(tournament.redraws, 1);
}

TEST_F(MainWindowScreens, StartupCoverFallbackAt3000msWhenTheFirstDisplayIsLate) {
    sandbox.start_hub();
    // The events are deliberately not pumped yet, so the first display has not happened and the
    // fallback is the one timer that can take the cover down.
    scheduler.advance(2999);
    EXPECT_TRUE(presenter().startup_cover());
    scheduler.advance(1);
    EXPECT_FALSE(presenter().startup_cover());
    pump_events(30);  // the late first display shows the mode and plans no second removal
    EXPECT_TRUE(content().is_raised("academy"));
    EXPECT_EQ(scheduler.timed_pending(), 0u);
}

TEST_F(MainWindowScreens, TwoSwitchesWithinTheDelayLeaveTheCoverToTheSecond) {
    start_uncovered();
    // The cover goes up and the screen is drawn within this call, before any idle step or timer
    // has run.
    app().select_main_menu_mode("tournament");
    EXPECT_TRUE(covered());
    EXPECT_EQ(tournament.redraws, 1) << "drawn under the cover: it was dirty";
    EXPECT_TRUE(presenter().transition_cover().showing_mode_transition("tournament"));
    EXPECT_TRUE(content().top_bar_shown());
    EXPECT_FALSE(quelvar::testing::save_to_gallery(root(), "main_window_transition_cover").empty());
    // Plans the first removal and uses up 100 ms of its delay, so it is still pending when the
    // second switch comes.
    idle_then(100);
    app().select_main_menu_mode("knockout");
    EXPECT_TRUE(covered());
    EXPECT_FALSE(presenter().transition_cover().showing_mode_transition("tournament"));
    EXPECT_FALSE(content().top_bar_shown());
    // The first removal falls due 100 ms before the second, so it lies within this advance. It
    // belongs to an older transition and must leave the cover up; the last millisecond then brings
    // the second one.
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS - 1);
    EXPECT_TRUE(covered()) << "the first switch's removal came and did nothing";
    scheduler.advance(1);
    EXPECT_FALSE(covered());
    EXPECT_TRUE(content().is_raised("knockout"));
    EXPECT_FALSE(presenter().transition_cover().showing_mode_transition("knockout"));
}

TEST_F(MainWindowScreens, ForcedHideWhileARemovalIsPendingCancelsIt) {
    start_uncovered();
    app().select_main_menu_mode("tournament");
    // The removal already counts as pending here, before the idle step that starts its delay.
    ASSERT_TRUE(presenter().transition_cover().removal_pending());
    app().hide_mode_transition_cover();
    EXPECT_FALSE(covered());
    EXPECT_FALSE(presenter().transition_cover().removal_pending());
    EXPECT_FALSE(presenter().transition_cover().showing_mode_transition("tournament"));
    // Running the idle step and plenty of time shows that nothing of the cancelled removal is left
    // to act.
    idle_then(1000);
    EXPECT_FALSE(covered());
    // A refresh of the shown screen now takes a leftover cover down at once.
    app().show_mode_transition_cover();
    app().refresh_custom_tk_tournament_frame(true);
    EXPECT_FALSE(covered());
    // One redraw came from the switch and the second from the forced refresh of the screen on
    // show.
    EXPECT_EQ(tournament.redraws, 2);
}

TEST_F(MainWindowScreens, AVisibleScreenShownAgainIsOnlyLifted) {
    start_uncovered();
    app().select_main_menu_mode("tournament");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    ASSERT_FALSE(covered());
    // Read once the first transition has ended, so that any rise seen later comes from the
    // repeated selection alone.
    const int token = presenter().transition_cover().token();
    app().select_main_menu_mode("tournament");
    EXPECT_FALSE(covered());
    EXPECT_EQ(tournament.redraws, 1);
    EXPECT_EQ(log.count("timing Qt Tournament show: refreshed=True"), 1);
    // The shorter text matches a timing line with either value of the flag, so a second line
    // saying that nothing was refreshed would be caught as well.
    EXPECT_EQ(log.count("timing Qt Tournament show:"), 1) << "no timing line for a lift";
    EXPECT_GT(presenter().transition_cover().token(), token) << "the lift's forced removal starts a new transition";
}

TEST_F(MainWindowScreens, AHiddenScreenIsOnlyMarkedAndRedrawsWhenShown) {
    start_uncovered();
    app().select_main_menu_mode("tournament");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    app().select_main_menu_mode("knockout");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    // Cleared by hand, so that the true value found below can only have been set by the refreshes.
    app().tournament_screen.custom_tk_tournament_dirty = false;
    // Five refreshes of a hidden screen draw nothing and leave one mark; the next show makes up
    // for them with a single redraw, from 1 to 2.
    for (int i = 0; i < 5; ++i) app().refresh_custom_tk_tournament_frame(true);
    EXPECT_EQ(tournament.redraws, 1);
    EXPECT_TRUE(app().tournament_screen.custom_tk_tournament_dirty);
    app().select_main_menu_mode("tournament");
    EXPECT_EQ(tournament.redraws, 2);
    EXPECT_FALSE(app().tournament_screen.custom_tk_tournament_dirty);
}

TEST_F(MainWindowScreens, AShowThatFailsTakesTheCoverDownAndIsLogged) {
    start_uncovered();
    // Screens are built when first needed, so this one is built ahead to have a finished slot
    // whose redraw can be replaced by one that throws.
    ASSERT_TRUE(app().ensure_custom_tk_frame("tournament"));
    app().main_window.screens["tournament"].refresh_all = [] { throw std::runtime_error("the screen broke"); };
    // The exception has to be caught inside the switch. The cover must be down as soon as the call
    // returns, without waiting for a timer.
    app().select_main_menu_mode("tournament");
    EXPECT_FALSE(covered());
    EXPECT_FALSE(presenter().transition_cover().removal_pending());
    EXPECT_TRUE(log.contains("Showing the tournament screen failed; the cover is taken down: the screen broke"))
        << log.text();
    EXPECT_EQ(app().tournament.main_menu_mode, "tournament") << "the switch itself stands";
}

TEST_F(MainWindowScreens, EachScreenComesFromItsGuardedFactoryWithItsLogLine) {
    const quelvar::testing::ScopedCompetitionSwitch off(false);
    // A factory has two parts, a check whether the screen can be used and the function that builds
    // it. This build would succeed, so the refusal can come from the check alone.
    mw::ScopedScreenFactory achievements{"achievements",
                                         {[] { return false; },
                                          [](QWidget* parent, quelvar::app::QuelvarApp&) {
                                              return mw::ModeScreenParts{new QWidget(parent), {}, {}, {}};
                                          }}};
    // Without a check the build is tried straight away. The academy is the initial mode, so its
    // build runs during the start and the text of its exception ends up in the log line.
    mw::ScopedScreenFactory academy{"academy", {{}, [](QWidget*, quelvar::app::QuelvarApp&) -> mw::ModeScreenParts {
                                                    throw std::runtime_error("no lessons");
                                                }}};
    // A factory that builds nothing stands for a screen the program is built without.
    mw::ScopedScreenFactory high_stakes{"high_stakes", {}};
    start_uncovered();
    EXPECT_TRUE(log.contains("Tournament screen implementation: qt"));
    EXPECT_TRUE(log.contains("Knockout screen implementation: qt"));
    EXPECT_TRUE(log.contains("Achievements screen implementation: unavailable (Qt is not installed or incomplete)"));
    EXPECT_TRUE(log.contains("Academy screen implementation: unavailable (Qt initialization failed: no lessons)"));
    EXPECT_TRUE(log.contains("High Stakes screen implementation: unavailable (Qt import failed: "));
    EXPECT_TRUE(log.contains("Overlay setup gate implementation: qt"));
    EXPECT_FALSE(log.contains("Competition screen implementation")) << "the competition is not built in";
    const auto& screens = app().main_window.screens;
    EXPECT_EQ(screens.at("tournament").ui_impl, "qt");
    EXPECT_EQ(screens.at("academy").ui_impl, "unavailable");
    // A screen that is switched off still has its slot, marked disabled and not unavailable, and
    // it writes no line to the log.
    EXPECT_EQ(screens.at("competition").ui_impl, "disabled");
    // Active means here that the mode has a usable Qt screen, not that it is on show: the selected
    // mode is the academy.
    EXPECT_TRUE(app().is_custom_tk_tournament_active());
    EXPECT_FALSE(app().is_custom_tk_academy_active());
    EXPECT_TRUE(content().placeholder_shown()) << "the academy falls back to the placeholder page";
    EXPECT_FALSE(quelvar::testing::save_to_gallery(root(), "main_window_academy_placeholder").empty());
}

TEST_F(MainWindowScreens, OneFailingLocalizationStepLeavesTheOthersDone) {
    start_uncovered();
    app().select_main_menu_mode("tournament");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    // Replaced after the first show, so it is the localization pass that meets the error and not
    // the switch.
    app().main_window.screens["tournament"].refresh_all = [] { throw std::runtime_error("stale layout"); };
    auto* waiting = find<QLabel>(names::WAITING_LABEL);
    auto* placeholder = find<QLabel>(names::PLACEHOLDER_LABEL);
    // Both labels get a text that no translation gives, so finding the translated one again proves
    // that their steps ran. One step lies before the failing screen and one after it, which shows
    // that each step catches its own errors.
    waiting->setText("old");
    placeholder->setText("old");
    app().apply_localization();
    EXPECT_TRUE(log.contains("Localization step failed (tournament screen): stale layout")) << log.text();
    EXPECT_EQ(placeholder->text().toStdString(), app().tr("placeholder_under_development")) << "a step before it";
    EXPECT_EQ(waiting->text().toStdString(), app().tr("overlay_in_game")) << "a step after it";
}

TEST_F(MainWindowScreens, TheTournamentTabBarOverItsPlaceholderPage) {
    // Takes the place of the fixture's tournament factory for this test; as a local it is
    // destroyed before the fixture's own.
    mw::ScopedScreenFactory no_tournament{"tournament", {}};
    start_uncovered();
    app().select_main_menu_mode("tournament");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    EXPECT_TRUE(content().placeholder_shown());
    // The tab bar follows the selected mode and does not depend on whether the mode's screen could
    // be built.
    EXPECT_TRUE(content().top_bar_shown());
    EXPECT_FALSE(quelvar::testing::save_to_gallery(root(), "main_window_tournament_tab_bar").empty());
}

TEST_F(MainWindowScreens, ShowingTheCompetitionCountsItsAcceptedResultsForTheAchievements) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    // The destructor lifts the override however the test is left, a failed assertion included, so
    // it does not reach later tests.
    struct CompetitionOn {
        CompetitionOn() { quelvar::config::override_competition_enabled_for_test(true); }
        ~CompetitionOn() { quelvar::config::override_competition_enabled_for_test(std::nullopt); }
    } competition_on;
    CountingScreen competition;
    mw::ScopedScreenFactory competition_factory{"competition", competition.factory()};
    start_uncovered();
    // The status is compared without regard to case or surrounding blanks, and both accepted and
    // hidden count, so b7 and a1 are taken while p1 and r1 are not. The ids come out sorted across
    // both lists: a1 before b7, although b7 stands first here.
    app().competition.competition_submission_history = nlohmann::ordered_json::parse(R"({
        "UC1": [{"submission_id": "b7", "status": " Accepted "}, {"submission_id": "p1", "status": "pending"}],
        "UC2": [{"submission_id": "a1", "status": "HIDDEN"}, {"submission_id": "r1", "status": "rejected"}]})");
    // Asks for the statistics anew at each call and returns the list by value, so the reading
    // before the switch is independent of the one after it.
    const auto accepted = [&] {
        return app().get_current_achievements_local_stats()["competition_accepted_submission_ids"];
    };
    // The history is already in place but nothing is counted yet; it takes the showing of the
    // screen to do that.
    ASSERT_EQ(accepted(), nlohmann::ordered_json::array());
    app().select_main_menu_mode("competition");
    ASSERT_EQ(app().tournament.main_menu_mode, "competition");
    EXPECT_EQ(accepted(), nlohmann::ordered_json({"a1", "b7"}));
}

class MainWindowFault : public MainWindowScreens {};

// A returning player sees the academy: every other screen has its slot and its log line from
// the start, and its widgets only once it is first shown.
TEST_F(MainWindowFault, AScreenIsBuiltWhenFirstShownAndOnce) {
    start_uncovered();
    EXPECT_TRUE(log.contains("Tournament screen implementation: qt"));
    EXPECT_TRUE(app().is_custom_tk_tournament_active());
    EXPECT_EQ(tournament.builds, 0) << "built for a screen nobody has seen";
    EXPECT_EQ(knockout.builds, 0);
    // Cleared by hand, so the mark found after the refresh must come from the refresh.
    app().tournament_screen.custom_tk_tournament_dirty = false;
    app().refresh_custom_tk_tournament_frame(true);
    EXPECT_EQ(tournament.builds, 0) << "a refresh of a screen not on show builds nothing";
    EXPECT_TRUE(app().tournament_screen.custom_tk_tournament_dirty) << "it draws itself whole when it comes up";

    app().select_main_menu_mode("tournament");
    EXPECT_EQ(tournament.builds, 1);
    EXPECT_EQ(tournament.redraws, 1) << "drawn when first shown";
    EXPECT_TRUE(content().is_raised("tournament"));
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    app().select_main_menu_mode("knockout");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    // Going away and coming back must reuse the widgets already made, so the build count stays at
    // 1.
    app().select_main_menu_mode("tournament");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    EXPECT_EQ(tournament.builds, 1) << "built once";
    EXPECT_EQ(knockout.builds, 1);
    EXPECT_TRUE(content().is_raised("tournament"));
    // The late build adds no line of its own; the one from the start still stands.
    EXPECT_EQ(log.count("Tournament screen implementation"), 1);
}

// A screen whose build fails when it is first needed is handled as one that failed at start-up:
// one line says why, its mode shows the placeholder page, and the window goes on.
TEST_F(MainWindowFault, ALaterBuildThatFailsLeavesThePlaceholderAndAUsableWindow) {
    // There is no check to fail and the build is not needed at the start, so the start logs this
    // screen as qt and the error shows up on the first visit.
    mw::ScopedScreenFactory high_stakes{
        "high_stakes",
        {{}, [](QWidget*, quelvar::app::QuelvarApp&) -> mw::ModeScreenParts { throw std::runtime_error("no club"); }}};
    start_uncovered();
    EXPECT_TRUE(log.contains("High Stakes screen implementation: qt"));
    app().select_main_menu_mode("high_stakes");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    EXPECT_EQ(log.count("High Stakes screen implementation: unavailable (Qt initialization failed: no club)"), 1)
        << log.text();
    EXPECT_EQ(app().main_window.screens.at("high_stakes").ui_impl, "unavailable");
    EXPECT_FALSE(app().is_custom_tk_high_stakes_active());
    EXPECT_TRUE(content().placeholder_shown());
    EXPECT_FALSE(covered());
    app().select_main_menu_mode("tournament");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    EXPECT_TRUE(content().is_raised("tournament"));
    EXPECT_FALSE(content().placeholder_shown());
    // The first failure has marked the slot unavailable, so this second visit goes straight to the
    // placeholder page without another build or log line.
    app().select_main_menu_mode("high_stakes");
    idle_then(mw::MODE_TRANSITION_COVER_DELAY_MS);
    EXPECT_TRUE(content().placeholder_shown());
    EXPECT_EQ(log.count("High Stakes screen implementation: unavailable"), 1) << "not tried again";
}

TEST(MainWindowScale, TheWindowAtOneAndAHalf) {
    AppSandbox sandbox;
    sandbox.use_shipped_assets({"localization.json", "balance_settings.json"});
    // The settings and the profile have to be on disk before the app is made. The completed set-up
    // keeps the gate from taking the place of the mode screens.
    write_file(sandbox.settings_file(), R"({"locale": "en"})");
    write_file(sandbox.cfg.get_local_profile_path(), R"({"local_nickname": "Ada", "overlay_setup_completed": true})");
    quelvar::testing::ensure_qapplication();
    // Set before the window is created, so that all sizes are worked out at the new scale from the
    // beginning.
    quelvar::ui::theme::set_scale(1.5);
    auto* root = new QMainWindow();
    {
        quelvar::app::QuelvarApp app(root, sandbox.cfg);
        // This test runs on real timers, so the wait is given 5000 ms, more than the 3000 ms after
        // which the fallback removes the cover.
        ASSERT_TRUE(pump_until([&] { return !app.main_window.presenter->startup_cover(); }, 5000));
        app.select_main_menu_mode("tournament");
        pump_events(400);
        // At a scale of 1.5 the window of 1450 by 900 becomes 2175 by 1350.
        EXPECT_EQ(root->size(), QSize(quelvar::ui::theme::scale(1450), quelvar::ui::theme::scale(900)));
        EXPECT_FALSE(quelvar::testing::save_to_gallery(*root, "main_window_scale_150").empty());
    }
    // The app works on this window without being its child, so the inner block ends the app first
    // and the window is deleted after it.
    delete root;
    // The scale is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    quelvar::ui::theme::reset_scale();
}

}  // namespace
}  // namespace quelvar::testing::main_window_hub
