// The result boxes that wait for the game's exit, the main window raised over the game, and
// the restore of the player's AI mods once the game has gone, on the application object with a
// running check the test drives (the process enumeration seam) and boxes a test answerer closes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <nlohmann/json.hpp>

#include "fixtures/app_sandbox.h"
#include "services/ai_guard/isolation.h"
#include "ui/foundation/messagebox.h"

namespace {

namespace fs = std::filesystem;
namespace guard = quelvar::ai_guard;
using namespace quelvar::testing::app;
using quelvar::testing::make_dir;
using quelvar::testing::write_file;
using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class AfterExitHub : public HubTest {
protected:
    void SetUp() override {
        // No documents folder: the restore runs without a cfg folder.
        sandbox.cfg.AC_PATH = sandbox.box.root / "game";
        make_dir(sandbox.cfg.AC_PATH);
        sandbox.start_hub();
        // The game "runs" while the test says so.
        app().game_session.find_pids = [this](std::string_view name) -> std::vector<std::int64_t> {
            if (name == "acs.exe" && game_running) return {4242};
            return {};
        };
        // Every box is answered OK; when it opened is what these tests look at.
        sandbox.boxes.otherwise = quelvar::ui::BoxResult::ok;
        sandbox.boxes.on_box = [this](const BoxAnswerer::Seen& box) { shown.push_back({box.title, box.at}); };
    }

    bool cover_shown() { return app().launch.interstitial_overlay && app().launch.interstitial_overlay->isVisible(); }
    // The queue's fields back at rest.
    void expect_at_rest() {
        const auto& launch = app().launch;
        EXPECT_TRUE(launch._pending_ac_exit_dialogs.empty());
        EXPECT_EQ(launch.result_dialog_pending, 0);
        EXPECT_FALSE(launch.result_dialog_exit_pending);
        EXPECT_FALSE(launch._ac_exit_drain_in_progress);
        EXPECT_FALSE(launch._ac_exit_poller_active);
        EXPECT_TRUE(launch._ac_exit_poller_after_id.isNull());
        EXPECT_TRUE(launch._ac_exit_drain_after_id.isNull());
        EXPECT_EQ(launch._ac_exit_delay_ms, 100);
        EXPECT_EQ(launch._ac_exit_poller_deadline, 0.0);
        EXPECT_EQ(launch.interstitial_message_key, "overlay_in_game");
        EXPECT_FALSE(app().is_result_dialog_pending());
    }

    struct Shown {
        std::string title;
        Clock::time_point at;
    };

    std::atomic<bool> game_running{false};
    std::vector<Shown> shown;
    LogCapture log;
};

TEST_F(AfterExitHub, BoxesWaitForTheExitThenOpenOldestFirstOneAtATime) {
    game_running = true;
    std::vector<std::pair<std::string, Clock::time_point>> callbacks;
    std::vector<bool> pending_in_callbacks;
    struct FnCall {
        std::string title;
        std::string message;
        QWidget* parent;
    };
    std::vector<FnCall> fn_calls;
    const auto callback = [&](const char* name) {
        return [&, name] {
            callbacks.push_back({name, Clock::now()});
            pending_in_callbacks.push_back(app().is_result_dialog_pending());
        };
    };
    app().show_result_message_after_ac_exit("Stage 1", "You won", callback("first"));
    EXPECT_TRUE(app().launch.result_dialog_exit_pending);
    EXPECT_EQ(app().launch.interstitial_message_key, "high_stakes_loading");
    EXPECT_TRUE(cover_shown());
    app().show_result_message_after_ac_exit("Stage 2", "Points", callback("second"), 25.0, {}, 400);
    app().show_result_message_after_ac_exit("Finale", "Champion", callback("third"), 25.0,
                                            [&](std::string_view title, std::string_view message, QWidget* parent) {
                                                fn_calls.push_back({std::string(title), std::string(message), parent});
                                                shown.push_back({std::string(title), Clock::now()});
                                                return quelvar::ui::BoxResult::ok;
                                            });
    EXPECT_EQ(app().launch.result_dialog_pending, 3);
    EXPECT_TRUE(app().is_result_dialog_pending());

    pump_events(500);
    EXPECT_TRUE(shown.empty()) << "a box opened over the running game";
    EXPECT_TRUE(app().launch._ac_exit_poller_active);

    game_running = false;
    const auto gone = Clock::now();
    ASSERT_TRUE(pump_until([&] { return callbacks.size() == 3; }, 10000));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, "Stage 1");
    EXPECT_EQ(shown[1].title, "Stage 2");
    EXPECT_EQ(shown[2].title, "Finale");
    // The largest exit delay asked for (400 ms) after the tick that saw the game gone.
    EXPECT_GE(ms_between(gone, shown[0].at), 380.0);
    EXPECT_LT(ms_between(gone, shown[0].at), 5000.0);
    // Each box after the previous one was closed and its callback had run, 50 ms apart.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(callbacks[i - 1].first, i == 1 ? "first" : "second");
        EXPECT_GE(ms_between(callbacks[i - 1].second, shown[i].at), 45.0) << i;
    }
    EXPECT_EQ(pending_in_callbacks, (std::vector<bool>{true, true, false}));
    ASSERT_EQ(fn_calls.size(), 1u);
    EXPECT_EQ(fn_calls[0].message, "Champion");
    EXPECT_EQ(fn_calls[0].parent, sandbox.hub->root());

    pump_events(200);
    expect_at_rest();
    EXPECT_FALSE(cover_shown());
}

TEST_F(AfterExitHub, WithoutARunningGameTheBoxOpensAfterATickAndTheExitDelay) {
    const auto queued = Clock::now();
    app().show_result_message_after_ac_exit("Result", "Done");
    ASSERT_TRUE(pump_until([&] { return !shown.empty(); }, 5000));
    EXPECT_GE(ms_between(queued, shown[0].at), 180.0);
    EXPECT_LT(ms_between(queued, shown[0].at), 3000.0);
    pump_events(100);
    expect_at_rest();
}

TEST_F(AfterExitHub, DeadlineOnlyMovesLaterAndOpensTheBoxesOverAGameThatStays) {
    struct Case {
        double timeout_sec;
        double expected;
    };
    const Case cases[] = {{0.0, 25.0}, {0.2, 1.0}, {-3.0, 1.0}, {5.0, 5.0}};
    for (const Case& c : cases) {
        app().launch._ac_exit_poller_deadline = 0.0;
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        app().show_result_message_after_ac_exit("T", "M", {}, c.timeout_sec);
        EXPECT_NEAR(app().launch._ac_exit_poller_deadline - now, c.expected, 0.5) << c.timeout_sec;
    }
    // A later entry with a shorter wait does not pull the deadline in.
    const double deadline = app().launch._ac_exit_poller_deadline;
    app().show_result_message_after_ac_exit("T", "M", {}, 1.0);
    EXPECT_EQ(app().launch._ac_exit_poller_deadline, deadline);
    app().launch._pending_ac_exit_dialogs.clear();
    app().launch.result_dialog_pending = 0;
    pump_events(300);
    expect_at_rest();

    // The game never leaves: the boxes open once the (shortest) deadline has passed.
    game_running = true;
    const auto queued = Clock::now();
    app().show_result_message_after_ac_exit("Over the game", "M", {}, 0.2);
    ASSERT_TRUE(pump_until([&] { return !shown.empty(); }, 10000));
    EXPECT_GE(ms_between(queued, shown[0].at), 950.0);
}

TEST_F(AfterExitHub, CallbackQueueingANewEntryGetsItShownWithoutWaitingForTheGame) {
    Clock::time_point first_done;
    app().show_result_message_after_ac_exit("Result", "Done", [&] {
        first_done = Clock::now();
        // The game was started again meanwhile; the follow-up still opens now.
        game_running = true;
        app().show_result_message_after_ac_exit("Unlocked", "A new car");
    });
    ASSERT_TRUE(pump_until([&] { return shown.size() == 2; }, 5000));
    EXPECT_EQ(shown[1].title, "Unlocked");
    EXPECT_GE(ms_between(first_done, shown[1].at), 45.0);
    EXPECT_LT(ms_between(first_done, shown[1].at), 2000.0);
    pump_events(300);
    expect_at_rest();
}

TEST_F(AfterExitHub, FailingBoxOrCallbackDoesNotHoldBackLaterBoxes) {
    std::vector<std::string> ran;
    app().show_result_message_after_ac_exit(
        "Broken", "M", [&] { ran.push_back("broken's callback"); }, 25.0,
        [](std::string_view, std::string_view, QWidget*) -> quelvar::ui::BoxResult {
            throw std::runtime_error("no screen for the box");
        });
    app().show_result_message_after_ac_exit("Second", "M", [&] {
        ran.push_back("second's callback");
        throw std::runtime_error("callback broke");
    });
    ASSERT_TRUE(pump_until([&] { return ran.size() == 2; }, 5000));
    EXPECT_EQ(ran, (std::vector<std::string>{"broken's callback", "second's callback"}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Second");
    EXPECT_TRUE(log.contains("Error in ac exit dialog box: no screen for the box"));
    EXPECT_TRUE(log.contains("Error in ac exit dialog callback: callback broke"));
    pump_events(200);
    expect_at_rest();

    // A failing box alone leaves nothing stuck either: the next entry goes the usual way.
    app().show_result_message_after_ac_exit("Broken again", "M", {}, 25.0,
                                            [](std::string_view, std::string_view, QWidget*) -> quelvar::ui::BoxResult {
                                                throw std::runtime_error("again");
                                            });
    ASSERT_TRUE(pump_until([&] { return log.contains("Error in ac exit dialog box: again"); }, 5000));
    pump_events(100);
    expect_at_rest();
    app().show_result_message_after_ac_exit("Later", "M");
    ASSERT_TRUE(pump_until([&] { return shown.size() == 2; }, 5000));
    EXPECT_EQ(shown[1].title, "Later");
}

TEST_F(AfterExitHub, ExitHandlingDrainsAtOnceAndLeavesNothingArmed) {
    game_running = true;
    app().show_result_message_after_ac_exit("Result", "Done");
    ASSERT_TRUE(app().launch._ac_exit_poller_active);
    // What the exit handling does when it learns of the exit: drain now, no wait.
    app()._drain_pending_ac_exit_dialogs();
    ASSERT_EQ(shown.size(), 1u);
    pump_events(300);  // no poller tick left to open anything
    EXPECT_EQ(shown.size(), 1u);
    expect_at_rest();
    EXPECT_FALSE(cover_shown());
}

TEST_F(AfterExitHub, BringToFrontRestoresTheWindowAndTakesFocusOnlyWhenNothingWaits) {
    QMainWindow* root = sandbox.hub->root();
    root->show();
    root->showMinimized();
    pump_events(50);
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == &other; }, 3000));

    // A result box still waiting: raised, but the focus stays where it is.
    app().launch.result_dialog_pending = 1;
    app().bring_to_front(true);
    pump_events(100);
    EXPECT_FALSE(root->isMinimized());
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &other);

    app().launch.result_dialog_pending = 0;
    app().bring_to_front(false);
    pump_events(100);
    EXPECT_EQ(QApplication::activeWindow(), &other);

    app().bring_to_front(true);
    EXPECT_TRUE(pump_until([&] { return QApplication::activeWindow() == root; }, 3000));
}

// An isolation as a race leaves it: SmartAI's files renamed, the marker naming them.
void plant_isolation(const fs::path& game, const fs::path& marker_path) {
    const fs::path mod = make_dir(game / "apps/lua/SmartAI");
    fs::remove(mod / "manifest.ini");
    write_file(mod / "manifest.ini.quelvar_disabled", "[ABOUT]\n");
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    files.push_back({{"original", (mod / "manifest.ini").string()},
                     {"disabled", (mod / "manifest.ini").string() + ".quelvar_disabled"}});
    write_file(marker_path,
               nlohmann::ordered_json{
                   {"version", 2},
                   {"generation", "g-1"},
                   {"ac_root", game.string()},
                   {"csp_backup_path", nullptr},
                   {"disabled_records", {{{"mod_name", "SmartAI"}, {"renamed_files", files}, {"timestamp", 1.5}}}}}
                   .dump(2));
}

class RestorePollHub : public AfterExitHub {
protected:
    void SetUp() override {
        AfterExitHub::SetUp();
        plant();
    }
    void plant() { plant_isolation(sandbox.cfg.AC_PATH, guard::get_marker_file_path(sandbox.cfg)); }
    bool restored() { return fs::exists(sandbox.cfg.AC_PATH / "apps/lua/SmartAI/manifest.ini"); }
};

TEST_F(RestorePollHub, WaitsForTheGameAndEveryLaunchFlagThenRestoresOnce) {
    game_running = true;
    app().schedule_weather_restore_after_ac_exit();
    // Asked twice: still one poll.
    app().schedule_weather_restore_after_ac_exit();
    pump_events(1700);
    EXPECT_FALSE(restored()) << "restored under the running game";

    // The game has gone, but the next launch is already under way.
    app().launch.prelaunch_steam_check_in_progress = true;
    game_running = false;
    pump_events(1700);
    EXPECT_FALSE(restored()) << "restored under a launch";

    app().launch.prelaunch_steam_check_in_progress = false;
    ASSERT_TRUE(pump_until([&] { return restored(); }, 5000));
    EXPECT_TRUE(app().launch._weather_restore_after_id.isNull());

    // A second chain would undo the next race's isolation now: there is none.
    plant();
    pump_events(3300);
    EXPECT_FALSE(restored());
}

TEST_F(RestorePollHub, ALaunchCancelsThePollAndTheNextRaceKeepsItsIsolation) {
    game_running = true;
    app().schedule_weather_restore_after_ac_exit();
    ASSERT_FALSE(app().launch._weather_restore_after_id.isNull());
    app().cancel_weather_restore_poll();
    EXPECT_TRUE(app().launch._weather_restore_after_id.isNull());
    game_running = false;
    pump_events(3300);
    EXPECT_FALSE(restored());

    // With nothing running the restore happens at once, without a cfg folder too.
    app().schedule_weather_restore_after_ac_exit();
    EXPECT_TRUE(restored());
}

}  // namespace
