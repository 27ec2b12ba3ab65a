// The window bootstrap and the application object's construction: the UI scale fitted to the
// monitor, the window's place, the start-up order and schedule, the initial field values, and
// the program's window itself built offscreen and grabbed to a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

#include "app/screens/main_window/main_window_presenter.h"
#include "app/shell/app_settings.h"
#include "app/shell/bootstrap.h"
#include "ui/main_window/covers.h"
#include "app/shell/crash_report_dialog.h"
#include "fixtures/app_sandbox.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"

namespace {

namespace fs = std::filesystem;
namespace theme = quelvar::ui::theme;
using nlohmann::ordered_json;
using quelvar::app::QuelvarApp;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// Each row runs in two steps: the asked factor and the screen give a fitted factor, and that
// fitted factor gives the asset and table scales. The rows show the fit as the smaller of the
// asked factor and max_fit, then a step down to a preset. XL (1.6) on 2560x1400 is capped at
// 1.4778 and lands on 1.25; when the capped value is under the lowest preset, as with 0.7684, it
// stays unsnapped.
TEST(AppBootstrapScale, TheFactorFittedToTheMonitor) {
    struct Case {
        const char* what;
        // dpi is a multiplier, not dots per inch: 1.0 stands for 96 DPI, 1.25 for 120 and 1.5 for
        // 144. Zero in dpi or in the work area means the value is unknown, and then max_fit is 3.0
        // and no preset is applied.
        double user, dpi, work_w, work_h;
        // max_fit is reported before the lower bound is applied, so it can be smaller than factor:
        // on 500x300 it is 0.95 x 300 / 900 = 0.3167 while factor stops at 0.5.
        double factor, max_fit, asset, table;
    };
    // Worked out by hand for concrete screens (the work area in device pixels: the screen less its
    // taskbar where it has one): max_fit is the smaller of 0.95 x width / (1450 x DPI factor) and
    // 0.95 x height / (900 x DPI factor), e.g. 988 / 900 = 1.097778 for a 1040 px high full-HD work area.
    const std::vector<Case> cases = {
        {"1920x1080 at 96 DPI, default factor", 1.0, 1.0, 1920, 1040, 1.0, 1.097777777778, 0.8, 0.8},
        {"2560x1440 at 96 DPI, XL asked: Large fits", 1.6, 1.0, 2560, 1400, 1.25, 1.477777777778, 1.0, 1.0},
        {"1920x1080, below every preset", 0.8, 1.0, 1920, 1040, 0.8, 1.097777777778, 0.64, 0.64},
        {"3840x2160 at 144 DPI, XL asked", 1.6, 1.5, 3840, 2100, 1.25, 1.477777777778, 1.25, 1.5},
        {"2560x1440 at 144 DPI, XL asked: below every preset", 1.6, 1.5, 2560, 1400, 0.985185185185, 0.985185185185,
         0.985185185185, 1.182222222222},
        {"1366x768 laptop", 1.0, 1.0, 1366, 728, 0.768444444444, 0.768444444444, 0.614755555556, 0.614755555556},
        {"1366x768 laptop, XL asked", 1.6, 1.0, 1366, 728, 0.768444444444, 0.768444444444, 0.614755555556,
         0.614755555556},
        {"1280x720: smaller than the window", 1.0, 1.0, 1280, 680, 0.717777777778, 0.717777777778, 0.574222222222,
         0.574222222222},
        {"1920x1080 at 120 DPI, Large asked", 1.25, 1.25, 1920, 1040, 0.878222222222, 0.878222222222, 0.878222222222,
         0.878222222222},
        {"no work area: unsnapped", 1.4, 1.0, 0, 0, 1.4, 3.0, 1.12, 1.12},
        {"no DPI: unsnapped", 1.4, 0.0, 1920, 1080, 1.4, 3.0, 0, 0},
        {"clamped above", 5.0, 1.0, 0, 0, 3.0, 3.0, 2.4, 2.4},
        {"clamped below", 0.1, 1.0, 0, 0, 0.5, 3.0, 0.4, 0.4},
        {"3840x2160 at 96 DPI, tolerance: just under Large", 1.245, 1.0, 3840, 2160, 1.25, 2.28, 1.0, 1.0},
        {"500x300: tiny screen floors at 0.5", 1.0, 1.0, 500, 300, 0.5, 0.316666666667, 0.4, 0.4},
    };
    for (const auto& c : cases) {
        // The work area goes in as device pixels and is not divided by the DPI beforehand; the
        // division is part of max_fit. For 2560x1400 at 1.5 the height decides: 1330 / 1350 =
        // 0.985185, against 2432 / 2175 = 1.118 for the width.
        const auto fit = quelvar::app::fit_ui_scale(c.user, c.dpi, c.work_w, c.work_h);
        EXPECT_NEAR(fit.factor, c.factor, 1e-9) << c.what;
        EXPECT_NEAR(fit.max_fit, c.max_fit, 1e-9) << c.what;
        // The row with no DPI ends at the factor: its last two columns are not compared.
        if (c.dpi > 0) {
            // The fitted factor is passed on here, not the one the user asked for. In these rows
            // table_scale is 0.8 x factor x DPI, so 1.25 at 1.5 gives 1.5, while asset_scale does
            // not rise above the factor itself and stays at 1.25.
            const auto args = theme::scale_arguments(fit.factor, c.dpi, c.work_w, c.work_h);
            EXPECT_NEAR(args.asset_scale, c.asset, 1e-9) << c.what;
            EXPECT_NEAR(args.table_scale, c.table, 1e-9) << c.what;
        }
    }
}

TEST(AppBootstrapScale, TheUsersFactorFromTheSettingsFile) {
    struct Case {
        const char* what;
        // nullopt leaves the file out altogether, which is a different path through the loader
        // from a file whose bytes can't be parsed; both must end at 1.0.
        std::optional<std::string> bytes;
        double expected;
    };
    // Two kinds of bad value are told apart. A number out of range is pulled to the nearest bound,
    // 5 to 3.0 and 0.2 to 0.5, while something that is no number at all falls back to 1.0. Text
    // counts as a number once its surrounding spaces are ignored.
    const std::vector<Case> cases = {
        {"no file", std::nullopt, 1.0},
        {"a preset", R"({"ui_scale": 1.25})", 1.25},
        {"numeric text", R"({"ui_scale": " 1.6 "})", 1.6},
        {"with a byte-order mark", "\xEF\xBB\xBF{\"ui_scale\": 1.6}", 1.6},
        {"too large", R"({"ui_scale": 5})", 3.0},
        {"too small", R"({"ui_scale": 0.2})", 0.5},
        {"not a number", R"({"ui_scale": "huge"})", 1.0},
        {"a boolean", R"({"ui_scale": true})", 1.0},
        {"null", R"({"ui_scale": null})", 1.0},
        {"not a record", R"([1.6])", 1.0},
        {"broken", R"({"ui_scale": )", 1.0},
    };
    for (const auto& c : cases) {
        // A fresh directory for each row keeps the first one truly without a file and stops a row
        // from reading what an earlier one wrote.
        TempDir dir;
        const fs::path file = dir / "app_settings.json";
        if (c.bytes) write_file(file, *c.bytes);
        EXPECT_DOUBLE_EQ(quelvar::app::user_ui_scale(quelvar::app::settings::load_app_settings(file)), c.expected)
            << c.what;
    }
}

TEST(AppBootstrapPlace, TheWindowIsCentredWithHalvesRoundedDown) {
    struct Case {
        const char* what;
        // Size after the theme's scale but before the DPI multiplier, which the placement applies
        // itself.
        int scaled_w, scaled_h;
        double dpi;
        // The whole screen, not the work area: full HD leaves (1080 - 900) / 2 = 90 above the
        // window.
        int screen_w, screen_h;
        quelvar::app::WindowPlacement expected;
    };
    // Expected values read width, height, x, y. Two roundings are at work: the size times DPI goes
    // to the nearest even number on a half (1451 x 1.5 = 2176.5 becomes 2176, 901 x 1.5 = 1351.5
    // becomes 1352), and the offset is then taken from that rounded size and rounded down, (3840 -
    // 2176) / 2 = 832. Negative free space, such as 1366 - 1450, gives offset 0.
    const std::vector<Case> cases = {
        {"full HD", 1450, 900, 1.0, 1920, 1080, {1450, 900, 235, 90}},
        {"odd free space rounds down", 1450, 900, 1.0, 1921, 1081, {1450, 900, 235, 90}},
        {"Large on a 4K screen", 1812, 1125, 1.0, 3840, 2160, {1812, 1125, 1014, 517}},
        {"150 %: a half rounds to even", 1451, 901, 1.5, 3840, 2160, {2176, 1352, 832, 404}},
        {"150 %: the other even neighbour", 1453, 903, 1.5, 3840, 2160, {2180, 1354, 830, 403}},
        {"a screen smaller than the window", 1450, 900, 1.0, 1366, 768, {1450, 900, 0, 0}},
        {"unknown DPI counts as 1", 1450, 900, 0.0, 1920, 1080, {1450, 900, 235, 90}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quelvar::app::centred_window_placement(c.scaled_w, c.scaled_h, c.dpi, c.screen_w, c.screen_h),
                  c.expected)
            << c.what;
    }
}

TEST(AppBootstrapPlace, AtLargeTheWidthRoundsToTheEvenNeighbour) {
    // The scale is shared by everything that uses the theme, so it has to be put back at the end.
    // The checks in between are EXPECT, which carry on after a failure and so still reach the
    // reset.
    theme::set_scale(1.25);
    EXPECT_EQ(theme::scale(quelvar::app::WINDOW_BASE_WIDTH), 1812);  // 1812.5
    // At DPI 1.0 the placement must leave the scaled width alone; another rounding up here would
    // make the window one pixel wider than the layout inside it.
    EXPECT_EQ(quelvar::app::centred_window_placement(theme::scale(1450), theme::scale(900), 1.0, 1920, 1200).width_px,
              1812);
    theme::reset_scale();
}

TEST(AppBootstrapSchedule, TimersInRegistrationOrder) {
    using quelvar::app::StartupTimer;
    // The order is that of registration, not of firing: the 600 ms entry stands before the 300 ms
    // one. The vectors are compared element by element, so swapping two timers fails even if their
    // delays stay the same.
    const std::vector<StartupTimer> off = {
        {600, "check_for_updates_on_startup"},       {300, "ensure_startup_runtime_ready"},
        {900, "ensure_overlay_setup_gate"},          {3000, "hide_startup_cover"},
        {3200, "_maybe_show_progress_reset_notice"},
    };
    EXPECT_EQ(quelvar::app::startup_schedule(false, "competition"), off);
    EXPECT_EQ(quelvar::app::startup_schedule(false, "academy"), off);

    // With the notification check on, one timer is added between the 300 ms and 900 ms entries.
    // The mode changes only its delay, 1200 ms in competition and 5000 ms in the other two modes
    // tried, never its position.
    auto shown = off;
    shown.insert(shown.begin() + 2, StartupTimer{1200, "check_competition_notifications_for_all_presets"});
    EXPECT_EQ(quelvar::app::startup_schedule(true, "competition"), shown);
    auto hidden = off;
    hidden.insert(hidden.begin() + 2, StartupTimer{5000, "check_competition_notifications_for_all_presets"});
    EXPECT_EQ(quelvar::app::startup_schedule(true, "academy"), hidden);
    EXPECT_EQ(quelvar::app::startup_schedule(true, "tournament"), hidden);
}

// The return value of defer tells the caller what to do: true means the name was taken in and the
// caller must not refresh now, false means the caller has to run it itself.
TEST(AppBootstrapSchedule, RefreshesAskedForDuringStartUpRunOnce) {
    quelvar::app::StartupRefreshBatch batch;
    EXPECT_FALSE(batch.defer("update_profile_block"));  // not batching yet: run now
    batch.begin();
    for (const char* name :
         {"refresh_high_stakes_shell_state", "update_main_content_mode", "update_profile_block",
          "refresh_high_stakes_shell_state", "update_main_menu_buttons", "refresh_high_stakes_shell_state"}) {
        EXPECT_TRUE(batch.defer(name)) << name;
    }
    // Six requests come back as three names. The repeats of refresh_high_stakes_shell_state
    // collapse into one, and update_main_content_mode, although defer accepted it, is not handed
    // back.
    EXPECT_EQ(batch.finish(), (std::vector<std::string>{"refresh_high_stakes_shell_state", "update_profile_block",
                                                        "update_main_menu_buttons"}));
    // finish both returns the list and closes the batch, so a later request is turned away again
    // and runs at once instead of waiting for a flush that won't come.
    EXPECT_FALSE(batch.batching());
    EXPECT_TRUE(batch.pending().empty());
    EXPECT_FALSE(batch.defer("update_main_menu_buttons"));
}

TEST(AppBootstrapSchedule, SwitchesAreWholeArgumentsOnly) {
    // The comparison is exact and case-sensitive, so a value joined with an equals sign does not
    // match. The last row shows that the first argument is searched too, not skipped as a program
    // name.
    const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
        {{"quelvar", "--debug-crash-thread"}, true},  {{"quelvar", "--debug-crash-thread=1"}, false},
        {{"quelvar", "--Debug-Crash-Thread"}, false}, {{"quelvar"}, false},
        {{"--debug-crash-thread", "x"}, true},
    };
    for (const auto& [args, expected] : cases)
        EXPECT_EQ(quelvar::app::has_switch(args, "--debug-crash-thread"), expected);
}

class AppBootstrapHub : public HubTest {
protected:
    void SetUp() override {
        // No configuration is installed here: a crash report goes to the sandbox's home.
        sandbox.env.set("QUELVAR_SUPPRESS_CRASH_DIALOG", "1");
        // The shipped texts and the overlay's example picture: the window is pictured as a
        // player sees it.
        sandbox.use_shipped_assets({"localization.json", "check_overlay_example.png"});
        // The language is fixed before any hub is built, because the tests below compare English
        // texts such as the loading label.
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
    }
};

TEST_F(AppBootstrapHub, FieldsStartAtTheirInitialValues) {
    HubHarness hub(sandbox.cfg);
    QuelvarApp& app = hub.app();
    EXPECT_EQ(app.tournament.remaining_spins, 3);
    EXPECT_EQ(app.tournament.joker_remaining, 0);
    EXPECT_EQ(app.tournament.spin_mode, "triple");
    EXPECT_EQ(app.tournament.main_menu_mode, "academy");
    EXPECT_EQ(app.progress.selected_preset, "pro");
    EXPECT_EQ(app.high_stakes.high_stakes_progress_goal, 100000);
    EXPECT_EQ(app.coop.coop_player_count_selection, 2);
    EXPECT_EQ(app.launch.result_dialog_pending, 0);
    EXPECT_EQ(app.launch._ac_exit_delay_ms, 100);
    EXPECT_EQ(app.launch.interstitial_message_key, "overlay_in_game");
    EXPECT_EQ(app.vars.name.get(), "Player 1");
    EXPECT_EQ(app.vars.ai_level.get(), 100);
    EXPECT_EQ(app.vars.overtake_var.get(), 20);
    EXPECT_EQ(app.vars.session_var.get(), 10);
    EXPECT_EQ(app.high_stakes.high_stakes_round_multiplier.get(), "x1");
    EXPECT_EQ(app.high_stakes.high_stakes_round_win_if.get(), "0 cr");
    EXPECT_EQ(app.competition.competition_leaderboard_view, "all");
    EXPECT_EQ(app.competition.youtube_avatar_max_parallel_downloads, 4);
    EXPECT_EQ(app.tournament.pool, ordered_json::parse(R"({"car": [], "track": [], "weather": []})"));
    EXPECT_EQ(app.tournament.current_selection,
              ordered_json::parse(R"({"car": null, "track": null, "weather": null, "sun": null, "date": null})"));
    EXPECT_EQ(app.content.content_scan_missing, ordered_json::parse(R"({"cars": [], "tracks": [], "weather": []})"));
    EXPECT_TRUE(app.content.whitelist_integrity_ok);
    EXPECT_TRUE(app.update.update_latest_version.empty());

    // Construction finished: the career load ended, batching is over, the pump runs.
    EXPECT_FALSE(app.startup.startup_progress_loading);
    // With batching over, defer returns false, so refreshes asked for from now on run immediately.
    EXPECT_FALSE(app.startup.refreshes.batching());
    EXPECT_FALSE(app.startup._ac_cfg_dir_cache_active);
    EXPECT_FALSE(app.startup._ac_cfg_dir_cache.has_value());
    EXPECT_TRUE(app.threads.ui_dispatch->pump_active());
    // The thread that built the hub is recorded as the UI thread; work handed over from other
    // threads is expected to run here.
    EXPECT_EQ(app.threads.ui_dispatch->ui_thread_id(), std::this_thread::get_id());

    // One record per preset, in preset order, each its own.
    std::vector<std::string> presets;
    // Names are collected in iteration order and compared as a list, so the check covers the order
    // as well as the set.
    for (const auto& [key, value] : app.progress.preset_progress.items()) presets.push_back(key);
    EXPECT_EQ(presets, (std::vector<std::string>{"beginner", "amateur", "pro"}));
    EXPECT_EQ(app.progress.preset_progress["pro"]["stage"], 1);
    EXPECT_EQ(app.progress.preset_progress["pro"]["name"], "Player 1");
    // Writing to one preset and reading another would expose a single record shared between them:
    // amateur must still hold 0 points after beginner gets 50.
    app.progress.preset_progress["beginner"]["points"] = 50;
    EXPECT_EQ(app.progress.preset_progress["amateur"]["points"], 0);
}

TEST_F(AppBootstrapHub, ASecondApplicationObjectLeavesTheFirstItsOwn) {
    // The first hub is declared outside the inner block so that it outlives the second, whose
    // destruction at the closing brace is what the later checks are about.
    HubHarness first(sandbox.cfg);
    {
        HubHarness second(sandbox.cfg);
        first.app().tournament.pool.edit()["car"].push_back({{"id", "car_a"}});
        first.app().competition.youtube_avatar_download_queue.push_back({{"UCx", "k"}, "UCx", "k", "x.img"});
        EXPECT_TRUE(second.app().tournament.pool.json().at("car").empty());
        EXPECT_TRUE(second.app().competition.youtube_avatar_download_queue.empty());
        EXPECT_NE(first.app().threads.ui_dispatch, second.app().threads.ui_dispatch);
    }
    // The second one's end stops nothing of the first: its records stay, its pump still hands
    // a worker's result to the UI thread, its timers still fire.
    EXPECT_EQ(first.app().tournament.pool.json().at("car").size(), 1u);
    EXPECT_TRUE(first.app().threads.ui_dispatch->pump_active());
    bool handed_over = false;
    bool timer_fired = false;
    std::thread worker([&] { first.app().run_on_ui_thread([&] { handed_over = true; }); });
    // Joining before the event loop is pumped requires run_on_ui_thread to queue its work and
    // return. If it waited for the UI thread, which is blocked in this join, neither would go on.
    worker.join();
    first.app().after(10, [&] { timer_fired = true; });
    // Both callbacks write to local variables by reference, so the wait has to end before this
    // function does. They run inside this loop, on the same thread that reads the flags.
    EXPECT_TRUE(pump_until([&] { return handed_over && timer_fired; }, 2000));
}

TEST_F(AppBootstrapHub, TheWindowIsSizedPlacedCoveredAndThenUncovered) {
    HubHarness hub(sandbox.cfg);
    QuelvarApp& app = hub.app();
    QMainWindow& root = *hub.root();
    EXPECT_EQ(root.windowTitle().toStdString(), "Quelvar Manager");
    EXPECT_EQ(root.size(), QSize(1450, 900));
    EXPECT_EQ(root.minimumSize(), root.maximumSize());  // not resizable
    EXPECT_TRUE(root.isVisible());
    EXPECT_TRUE(app.main_window._root_initial_map_handled);
    // fromLatin1 gets only a pointer and reads up to the terminating zero, so BG must stay backed
    // by a zero-terminated string.
    EXPECT_EQ(root.palette().color(QPalette::Window), QColor(QString::fromLatin1(theme::BG.data())));

    // The cover is up, over everything, with the loading text.
    QPointer<QWidget> cover = app.main_window.presenter->startup_cover();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->geometry(), root.rect());
    const auto labels = cover->findChildren<QLabel*>();
    // ASSERT rather than EXPECT, since the next line indexes the list and an empty one would be
    // read out of bounds.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text().toStdString(), "Loading…");
    EXPECT_EQ(app.widgets.lbl_app_version_current->text().toStdString(), "v0.9.5");
    // The picture is taken before any events are pumped, while the cover is still up.
    EXPECT_FALSE(quelvar::testing::save_to_gallery(root, "app_main_window_cover").empty());

    // Shown under the cover, then uncovered 200 ms later; the 3 s fallback finds it gone.
    ASSERT_TRUE(pump_until([&] { return !cover; }, 2000));
    // The cover was watched through a QPointer, which becomes null when the widget is destroyed,
    // so hiding it would not be enough. The 2000 ms limit lies below the 3000 ms
    // hide_startup_cover timer, which keeps that fallback from passing for the normal removal as
    // long as the steps before are quick.
    EXPECT_FALSE(app.main_window.presenter->startup_cover());
    app.hide_startup_cover();  // harmless a second time
    EXPECT_FALSE(app.main_window.presenter->startup_cover());

    // A second Show does not show the initial mode again.
    root.hide();
    root.show();
    pump_events(50);
    EXPECT_FALSE(app.main_window.presenter->startup_cover());
}

TEST_F(AppBootstrapHub, TheDebugSwitchCrashesAWorkerThatIsReportedAndLogged) {
    // The capture starts before the hub is built, because the switch is handled during start-up
    // and the worker may fail before the constructor returns.
    LogCapture log;
    // The worker's failure reaches the player as a box, which the sandbox answers.
    HubHarness hub(sandbox.cfg, {"quelvar", "--debug-crash-thread"});
    ASSERT_TRUE(pump_until([&] { return log.contains("UNHANDLED EXCEPTION IN THREAD 'DebugCrashThread'"); }, 5000))
        << log.text();
    EXPECT_TRUE(log.contains("Test Worker Thread Crash"));
    // A null configuration is a valid argument here and is the usual case in this fixture, which
    // installs none. The report lies in the same directory as the crash log.
    const quelvar::config::Config* installed = quelvar::config::is_installed() ? &quelvar::config::current() : nullptr;
    const fs::path report = quelvar::app::crash_log_file(installed).parent_path() / "crash_report.md";
    ASSERT_TRUE(pump_until([&] { return fs::exists(report); }, 5000));
    EXPECT_NE(quelvar::testing::read_file(report).find("**Summary:** `std::runtime_error: Test Worker Thread Crash`"),
              std::string::npos);
    // The log line, the report file and the box are waited for separately, since seeing one does
    // not mean the next is already there.
    ASSERT_TRUE(pump_until([&] { return !sandbox.boxes.empty(); }, 5000));
    // Comparing the whole list also proves that one failure opens exactly one box.
    EXPECT_EQ(sandbox.boxes.titles(), std::vector<std::string>{"Background Error"});
}

// The bootstrap changes what belongs to the whole process (style, palette, fonts, the window
// chrome that is installed once, the sound player): it runs in a process of its own, the test
// program started again for this one test.
void build_and_check_the_programs_window(const AppSandbox& sandbox) {
    quelvar::testing::ensure_qapplication();
    LogCapture log;
    quelvar::app::MainWindow window = quelvar::app::build_main_window(sandbox.cfg, {"quelvar"});
    QPointer<QMainWindow> root = window.root;
    ASSERT_TRUE(root);
    // The factor is the 1.0 that the calling test writes to the settings file. The DPI after it is
    // left open because it depends on the machine.
    EXPECT_TRUE(log.contains("ui_scale: user_factor=1.000 os_dpi=")) << log.text();
    EXPECT_EQ(QApplication::style()->name().toLower().toStdString(), "fusion");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QString::fromLatin1(theme::BG.data())));
    EXPECT_NE(quelvar::ui::app_sound(), nullptr);
    // Measured through the theme's scale rather than as plain 1450 x 900, because the factor has
    // been fitted to whatever screen the test runs on.
    EXPECT_EQ(root->size(), QSize(theme::scale(1450), theme::scale(900)));
    EXPECT_EQ(window.app->tr("update_available"), "A new version is available — click to download");

    ASSERT_TRUE(pump_until([&] { return !window.app->main_window.presenter->startup_cover(); }, 3000));
    // A short turn of the event loop lets the page under the removed cover be painted before the
    // grab.
    pump_events(50);
    const fs::path png = quelvar::testing::save_to_gallery(*root, "app_main_window_startup");
    ASSERT_FALSE(png.empty());
    const QImage image(QString::fromStdString(png.string()));
    // Widget sizes are in logical pixels and the grabbed picture in device pixels: 1450 x 900 at a
    // ratio of 2 would be saved as 2900 x 1800.
    EXPECT_EQ(image.size(), root->size() * root->devicePixelRatio());
    // The content column's corner: the window colour, not the platform's (its middle holds the
    // initial mode's page).
    EXPECT_EQ(image.pixelColor(image.width() - 4, image.height() - 4), QColor(QString::fromLatin1(theme::BG.data())));

    // The application object goes first, while the widgets it refers to still exist. Should its
    // end take the window along, the QPointer is null by then and the delete below does nothing.
    window.app.reset();
    delete root.data();
}

TEST_F(AppBootstrapHub, TheProgramsWindowBuiltOffscreen) {
    // In the threadsafe style the child process runs this test again from its start, SetUp
    // included, so settings written before EXPECT_EXIT are there for the child as well.
    write_file(sandbox.settings_file(), R"({"locale": "en", "ui_scale": 1.0})");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed checks in the child are not seen by the parent, so they are turned into exit code 1.
    // An ASSERT in the helper only leaves the helper, and the exit line after it still runs.
    EXPECT_EXIT(
        {
            build_and_check_the_programs_window(sandbox);
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
