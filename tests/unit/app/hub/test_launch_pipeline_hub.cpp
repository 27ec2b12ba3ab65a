// The tournament's start button and the pre-launch pipeline on a real application object, with
// the Steam worker caught instead of run: the early stops, the refusals and their rollback, the
// elevation dialogs and the resume, the cover, and the stage start and cancel; and the launch
// steps the modes share, undone when one fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <QLabel>
#include <QPushButton>

#include "app/hub/mode_launch.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/documents_folder.h"
#include "fixtures/game_folder.h"
#include "fixtures/list_pool.h"
#include "fixtures/pe_file.h"
#include "services/race_config/overlay_settings.h"
#include "ui/dialogs/elevation/cm_uac_dialog.h"
#include "ui/dialogs/elevation/steam_uac_dialog.h"

namespace {

namespace fs = std::filesystem;
using quelvar::testing::pool_of;
using quelvar::testing::row_of;
using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
namespace elevation = quelvar::ui::elevation;

// Presses the tournament start, or calls the launch shared by the modes, on a shown hub whose
// process lookup and worker starter are replaced. The Steam check's body is kept and not run, so a
// launch stands still at that wait until a test supplies the answer through
// finish_prelaunch_steam_check. Refusals are provoked from outside: a file that rates this made-up
// process id, a starter that throws, or a folder where the overlay settings belong. The tests then
// compare the pending launch, the session key in memory and on disk, the cover and the collected
// boxes.
constexpr std::int64_t kContentManagerPid = 4'000'001;

// The replaced functions read cm_running and refuse_workers when they are called, so a test can
// flip either flag between two presses or in the middle of a launch.
class LaunchPipelineHub : public HubTest {
protected:
    // Assets, settings, the integrity file and the game folder must stand before the hub starts;
    // the selection and the replaced functions come after, because they live in the application
    // object.
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and GoogleTest then leaves out the test body, so no test
        // reaches for a hub that was not started.
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        // The variable names a file, not a rating, so set_cm_elevated can change the answer later
        // by rewriting that file.
        sandbox.env.set("QUELVAR_TEST_INTEGRITY_FILE", integrity_file().string());
        set_cm_elevated(false);

        sandbox.cfg.AC_PATH = game.root();
        install = quelvar::testing::build_small_install(game);
        write_file(game.root() / "dwrite.dll", quelvar::testing::make_pe_with_version(0, 3, 0, 0));

        sandbox.start_hub();
        sandbox.hub->root()->show();
        app().tournament.pool = pool_of(install.rows);
        const ordered_json& pool = app().tournament.pool.json();
        // A complete draw, its rows taken from the pool itself. Car, track and weather are each
        // required for a launch to go on.
        app().tournament.current_selection = {{"car", row_of(pool, "car", "abarth500")},
                                              {"track", row_of(pool, "track", "spa")},
                                              {"weather", row_of(pool, "weather", "3_clear")},
                                              {"sun", "13:00"}};
        // No real process counts: Content Manager is a made-up id the stand-in rates.
        app().game_session.find_pids = [this](std::string_view name) {
            return name == "Content Manager.exe" && cm_running ? std::vector<std::int64_t>{kContentManagerPid}
                                                               : std::vector<std::int64_t>{};
        };
        // Throws the error std::thread raises when no thread can be created; otherwise it stores
        // the body without running it, so no real Steam check takes place.
        app().game_session.start_worker = [this](std::function<void()> body) {
            if (refuse_workers)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            workers.push_back(std::move(body));
        };
        // Lets the start-up work run out first, so that its workers and boxes can be cleared and
        // each test counts from zero.
        pump_events(400);
        workers.clear();  // the start-up check's worker is not this test's
        sandbox.boxes.clear();
    }

    fs::path integrity_file() const { return sandbox.box.root / "integrity.json"; }
    // The program itself is always rated medium; Content Manager gets an entry, "high", only when
    // elevated. The mismatch between the two is what blocks a launch.
    void set_cm_elevated(bool elevated) const {
        json entries = {{"self", "medium"}};
        if (elevated) entries[std::to_string(kContentManagerPid)] = "high";
        write_file(integrity_file(), entries.dump());
    }
    // Reads the key back from the settings file on disk, not from memory. An empty string means
    // the file holds no SESSION_KEY, which differs from the "0" left by a rollback.
    std::string overlay_key() const {
        const auto settings = quelvar::race_config::read_key_value_settings(sandbox.cfg.MOD_SETTINGS);
        const auto found = settings.find("SESSION_KEY");
        return found == settings.end() ? std::string() : found->second;
    }
    // The cover may not have been created yet, and that counts as not shown.
    bool cover_shown() { return app().launch.interstitial_overlay && app().launch.interstitial_overlay->isVisible(); }
    // Finds the label by its object name; with no cover or no label the text is empty, so a
    // comparison fails instead of dereferencing null.
    std::string cover_text() {
        auto* label = app().launch.interstitial_overlay
                          ? app().launch.interstitial_overlay->findChild<QLabel*>("interstitial_label")
                          : nullptr;
        return label ? label->text().toStdString() : std::string();
    }

    quelvar::testing::DocumentsFolder documents{sandbox.box.home / "Documents"};
    quelvar::testing::GameFolder game{sandbox.box.root / "game"};
    quelvar::testing::SmallInstall install;
    // Bodies handed over for background work and never run here; after SetUp the size tells how
    // many Steam checks were begun.
    std::vector<std::function<void()>> workers;
    // While true, the process lookup reports Content Manager under the made-up id.
    bool cm_running = false;
    // While true, every attempt to start a worker throws.
    bool refuse_workers = false;
    // A member, so it exists before SetUp runs, and its counts span the whole test; checks inside
    // loops therefore compare against an earlier count.
    LogCapture log;

    // A mode's race whose round is a flag, counting what the launch did to it. It goes by the
    // tournament's launch mode, of which the pipeline's own undo knows no round: only the
    // shared steps can close this one.
    struct ProbeRound {
        // Besides the flag, both events are counted, because a round closed twice would look the
        // same as one closed once.
        bool open = false;
        int announced = 0;
        int closed = 0;
    };
    // The callbacks hold the round by reference, so it must outlive the returned race; the tests
    // declare it first and keep it on their own stack.
    quelvar::app::ModeRaceLaunch probe_race(ProbeRound& round) {
        quelvar::app::ModeRaceLaunch race;
        race.mode = "tournament";
        race.session_key = app().generate_session_key();
        race.race_context.weather_mode = app().weather.weather_mode;
        race.announce = [&round](const ordered_json&) { ++round.announced; };
        race.open_round = [&round] { round.open = true; };
        race.round_open = [&round] { return round.open; };
        race.close_round = [&round] {
            round.open = false;
            ++round.closed;
        };
        return race;
    }
};

// Follows one press as far as the Steam wait, then presses again while that wait is on.
TEST_F(LaunchPipelineHub, StartWritesTheSessionAndWaitsForSteamBehindTheCover) {
    app().launch_ac();
    ASSERT_EQ(workers.size(), 1u) << log.text();
    EXPECT_TRUE(app().launch.prelaunch_steam_check_in_progress);
    EXPECT_EQ(app().launch.pending_launch_mode, "tournament");
    ASSERT_TRUE(app().tournament.current_session_key.has_value());
    EXPECT_EQ(app().tournament.current_session_key->size(), 19u);
    // The file and the memory must name the same session.
    EXPECT_EQ(overlay_key(), *app().tournament.current_session_key);
    EXPECT_EQ(app().race_configuration.pending_race_context["track"].value("ID", ""), "spa");
    EXPECT_TRUE(log.contains("Preparing tournament launch weather=3_clear weather_type="));
    EXPECT_TRUE(cover_shown());
    EXPECT_EQ(cover_text(), app().tr("overlay_waiting_steam"));

    // A second press while Steam is awaited stops before a new key is drawn.
    const std::string key = *app().tournament.current_session_key;
    app().launch_ac();
    // The second press does get as far as logging the configuration path, hence 2, but starts no
    // second worker and leaves the key untouched in both places.
    EXPECT_EQ(log.count("Writing config to: "), 2u);
    EXPECT_EQ(workers.size(), 1u);
    EXPECT_EQ(*app().tournament.current_session_key, key);
    EXPECT_EQ(overlay_key(), key);
}

// Takes one required part out of the draw at a time; the press must stop silently, with no key, no
// worker and no box.
TEST_F(LaunchPipelineHub, IncompleteDrawStopsAfterFindingTheRaceConfiguration) {
    for (const char* slot : {"car", "track", "weather"}) {
        SCOPED_TRACE(slot);
        ordered_json selection = app().tournament.current_selection;
        selection.erase(slot);
        const ordered_json kept = app().tournament.current_selection;
        app().tournament.current_selection = selection;
        // The log keeps growing over the three rounds, so the check is for one more line, not for
        // a fixed number.
        const std::size_t written_before = log.count("Writing config to: ");
        app().launch_ac();
        EXPECT_EQ(log.count("Writing config to: "), written_before + 1);
        EXPECT_FALSE(log.contains("Preparing tournament launch"));
        EXPECT_TRUE(workers.empty());
        EXPECT_FALSE(app().tournament.current_session_key.has_value());
        EXPECT_TRUE(boxes().empty());
        // Puts the full draw back, so that the next round lacks a single slot and not two.
        app().tournament.current_selection = kept;
    }
}

TEST_F(LaunchPipelineHub, SteamNotReadyRollsBackWithItsBox) {
    app().launch_ac();
    ASSERT_EQ(workers.size(), 1u);
    // Plays the answer the stored worker would have delivered: Steam did not become ready.
    app().finish_prelaunch_steam_check(false);
    pump_events(50);
    EXPECT_FALSE(app().is_launch_under_way());
    EXPECT_TRUE(app().launch.pending_launch_mode.empty());
    EXPECT_FALSE(app().tournament.current_session_key.has_value());
    EXPECT_EQ(overlay_key(), "0") << "the overlay's session is switched off";
    EXPECT_EQ(app().launch.interstitial_message_key, "overlay_in_game");
    EXPECT_FALSE(cover_shown());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], app().tr("msgbox_error_title") + " | " + app().tr("msgbox_steam_not_ready"));
}

// The throw comes after the launch has begun to mark itself as pending, so those marks must be
// taken back; otherwise the next press would be turned away as a second press.
TEST_F(LaunchPipelineHub, WorkerThatCannotStartLeavesNothingPending) {
    refuse_workers = true;
    app().launch_ac();
    pump_events(50);
    EXPECT_FALSE(app().launch.prelaunch_steam_check_in_progress);
    EXPECT_TRUE(app().launch.pending_launch_mode.empty());
    EXPECT_FALSE(cover_shown());
    EXPECT_TRUE(log.contains("Critical launch error: "));
    ASSERT_EQ(boxes().size(), 1u);
    // Only the title is compared, because the rest of the text comes from the system error.
    EXPECT_NE(boxes()[0].find(app().tr("msgbox_error_title") + " | "), std::string::npos);

    // The next press starts over.
    refuse_workers = false;
    // A worker being stored now proves that the failed attempt left no mark behind.
    app().launch_ac();
    EXPECT_EQ(workers.size(), 1u);
    EXPECT_TRUE(app().launch.prelaunch_steam_check_in_progress);
}

// Content Manager's elevation is checked before the Steam wait, so the dialog opens with no worker
// stored and the session key already taken back.
TEST_F(LaunchPipelineHub, ElevatedContentManagerOpensItsDialogAndRetryResumesTheStart) {
    cm_running = true;
    set_cm_elevated(true);
    app().launch_ac();
    EXPECT_TRUE(workers.empty()) << "no Steam wait while Content Manager blocks the launch";
    EXPECT_TRUE(log.contains("[CM UAC] Intercepted prelaunch for 'tournament' due to Content Manager UAC mismatch."));
    EXPECT_FALSE(app().tournament.current_session_key.has_value());
    EXPECT_FALSE(cover_shown());
    auto* dialog = sandbox.hub->root()->findChild<elevation::CmUacDialog*>();
    ASSERT_NE(dialog, nullptr);

    // The player closes Content Manager and retries: the start runs again from its beginning.
    cm_running = false;
    dialog->retry_button()->click();
    pump_events(100);
    EXPECT_TRUE(log.contains("[UAC RESOLUTION] Auto-resuming launch for mode 'tournament'."));
    // One line for the blocked press and one for the resumed start, which shows that the launch
    // did not continue from the middle.
    EXPECT_EQ(log.count("Writing config to: "), 2u);
    EXPECT_EQ(workers.size(), 1u);
    EXPECT_TRUE(app().launch.prelaunch_steam_check_in_progress);
}

// The first check passes and the elevation appears during the wait, so even a positive Steam
// answer must be followed by a second check.
TEST_F(LaunchPipelineHub, ContentManagerElevatedWhileSteamWasAwaitedIsCaughtAfterTheWait) {
    app().launch_ac();
    ASSERT_EQ(workers.size(), 1u);
    cm_running = true;
    set_cm_elevated(true);
    app().finish_prelaunch_steam_check(true);
    EXPECT_FALSE(app().is_launch_under_way());
    auto* dialog = sandbox.hub->root()->findChild<elevation::CmUacDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->cancel_button()->click();
    pump_events(100);
    EXPECT_TRUE(log.contains("[CM UAC] User cancelled resolution dialog for 'tournament'."));
    // Cancelling is the player's own choice, so no error box follows.
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(cover_shown());
}

// Each row arms the state that belongs to one mode and asks afterwards whether any of it is left;
// the key and the Steam flag are set for every row.
TEST_F(LaunchPipelineHub, RollbackClearsWhatEachModeSet) {
    struct Case {
        std::string mode;
        std::function<void(quelvar::app::QuelvarApp&)> arm;
        std::function<bool(quelvar::app::QuelvarApp&)> still_set;
    };
    // The tournament row has nothing of its own to arm, so it checks the shared clearing alone.
    const Case cases[] = {
        {"academy",
         [](auto& a) {
             a.academy.academy_launch_active = true;
             a.academy.pending_academy_lesson_id = "l1";
             a.academy.pending_academy_session = {{"lesson_id", "l1"}};
         },
         [](auto& a) {
             return a.academy.academy_launch_active || a.academy.pending_academy_lesson_id.has_value() ||
                    !a.academy.pending_academy_session.empty();
         }},
        {"check_overlay",
         [](auto& a) {
             a.overlay.check_overlay_launch_active = true;
             a.overlay.check_overlay_status_key = "check_overlay_launching";
         },
         [](auto& a) { return a.overlay.check_overlay_launch_active || !a.overlay.check_overlay_status_key.empty(); }},
        {"tournament", [](auto&) {}, [](auto&) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        app().tournament.current_session_key = "1234567890123456789";
        app().launch.prelaunch_steam_check_in_progress = true;
        c.arm(app());
        // An academy launch keeps the current lesson for its resumption.
        const nlohmann::ordered_json kept =
            c.mode == "academy" ? app().get_current_academy_lesson() : nlohmann::ordered_json(nullptr);
        // The rollback returns what a later resumption needs: the current lesson for academy, null
        // for the other modes. The expected value is read before the call, while the state is
        // still armed.
        EXPECT_EQ(app()._rollback_prelaunch_state(c.mode), kept);
        EXPECT_FALSE(c.still_set(app()));
        EXPECT_FALSE(app().launch.prelaunch_steam_check_in_progress);
        EXPECT_FALSE(app().tournament.current_session_key.has_value());
        EXPECT_EQ(app().launch.interstitial_message_key, "overlay_in_game");
    }
}

// The first call uses up pending_stage_start, moves the stage from 1 to 2 and saves once; the
// second finds the flag cleared and changes nothing, so a repeated start signal cannot skip a
// stage.
TEST_F(LaunchPipelineHub, RaceStartAdvancesTheStageOnceAndSaves) {
    app().launch.pending_stage_start = true;
    const std::int64_t seq = app().progress.save_seq;
    app().mark_stage_started();
    app().mark_stage_started();
    EXPECT_EQ(app().vars.stage.get(), 2);
    EXPECT_EQ(app().progress.save_seq, seq + 1);
    EXPECT_TRUE(app().tournament.awaiting_race_result);
    EXPECT_FALSE(app().launch.pending_stage_start);
    EXPECT_TRUE(cover_shown());
    EXPECT_EQ(cover_text(), app().tr("overlay_in_game"));
}

// Cancels a launch that is past the Steam wait but whose race has not started, so the stage stays
// at 1 and no save is made.
TEST_F(LaunchPipelineHub, CancelBeforeTheRaceStartBooksNothing) {
    app().launch_ac();
    ASSERT_EQ(workers.size(), 1u);
    // Set by hand to the point where the check is over, a game process is recorded and the stage
    // start is still due.
    app().launch.prelaunch_steam_check_in_progress = false;
    app().launch.pending_stage_start = true;
    app().launch.ac_close_requested = true;
    app().launch.ac_process = quelvar::app::state::GameProcessRecord{1234, {}};
    bool poll_ran = false;
    // A results poll due in 50 ms; the 150 ms pumped after the cancel would let it fire if it had
    // not been cancelled.
    app().launch._results_check_after_id = app().after_cancellable(50, [&] { poll_ran = true; });
    const std::int64_t seq = app().progress.save_seq;

    app().cancel_pending_race_launch();
    pump_events(150);
    EXPECT_FALSE(poll_ran);
    EXPECT_FALSE(app().is_launch_under_way());
    EXPECT_FALSE(app().launch.ac_close_requested);
    EXPECT_FALSE(app().launch.ac_process.has_value());
    EXPECT_FALSE(app().tournament.current_session_key.has_value());
    EXPECT_EQ(overlay_key(), "0");
    EXPECT_EQ(app().vars.stage.get(), 1);
    EXPECT_EQ(app().progress.save_seq, seq);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(cover_shown());
}

TEST_F(LaunchPipelineHub, FailedOverlaySettingsWriteIsReportedAndChangesNoLaunchState) {
    // A folder where the settings file should be: the write cannot replace it.
    fs::create_directories(sandbox.cfg.MOD_SETTINGS);
    // The write fails before any worker is stored or launch marked as pending, so the player gets
    // one box and there is no launch to undo.
    app().launch_ac();
    pump_events(50);
    EXPECT_TRUE(log.contains("Critical launch error: "));
    ASSERT_EQ(boxes().size(), 1u);
    // rfind from position 0 matches at the start or not at all, so this checks the title and
    // leaves the failure's own wording open.
    EXPECT_EQ(boxes()[0].rfind(app().tr("msgbox_error_title") + " | ", 0), 0u);
    EXPECT_TRUE(workers.empty());
    EXPECT_FALSE(app().is_launch_under_way());
}

// The overlay settings are written before the round is announced or opened. When that fails, all
// three probes stay untouched: closing a round that was never opened would be wrong too.
TEST_F(LaunchPipelineHub, AModeRaceWhoseSettingsCannotBeWrittenOpensNoRoundAndSaysTheLaunchFailed) {
    fs::create_directories(sandbox.cfg.MOD_SETTINGS);
    ProbeRound round;
    const std::int64_t seq = app().progress.save_seq;
    quelvar::app::launch_mode_race(app(), probe_race(round));
    EXPECT_EQ(round.announced, 0);
    EXPECT_FALSE(round.open);
    EXPECT_EQ(round.closed, 0);
    EXPECT_EQ(app().progress.save_seq, seq);
    EXPECT_TRUE(log.contains("Critical launch error: "));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind(app().tr("msgbox_error_title") + " | ", 0), 0u);
    EXPECT_TRUE(workers.empty());
    EXPECT_FALSE(app().is_launch_under_way());
}

// Here the failure comes one step later than an unwritable settings file: the round is already
// announced and open, so the launch has to close it and switch the overlay off again.
TEST_F(LaunchPipelineHub, AModeRaceWhoseSteamCheckCannotStartClosesItsRoundOnceAndSaysTheLaunchFailed) {
    refuse_workers = true;
    ProbeRound round;
    quelvar::app::launch_mode_race(app(), probe_race(round));
    EXPECT_EQ(round.announced, 1);
    EXPECT_FALSE(round.open) << "no round is left open that no game will settle";
    EXPECT_EQ(round.closed, 1);
    EXPECT_FALSE(app().tournament.current_session_key.has_value());
    EXPECT_TRUE(app().race_configuration.pending_race_context.empty());
    EXPECT_EQ(overlay_key(), "0") << "the overlay is not left armed";
    EXPECT_FALSE(app().is_launch_under_way());
    ASSERT_EQ(boxes().size(), 1u);
    // This message is compared in full, since its error text is fixed and does not come from the
    // system.
    EXPECT_EQ(boxes()[0], app().tr("msgbox_error_title") + " | " +
                              app().tr("msgbox_launch_failed", {{"error", "the Steam check could not be started"}}));

    // Once the round is closed, a failing launch has nothing more to close.
    sandbox.boxes.clear();
    round.open = false;
    quelvar::app::ModeRaceLaunch again = probe_race(round);
    // With an opener that does nothing, round_open still answers false when the Steam check fails,
    // so close_round must not be called; the count stays at the 1 from the first launch, while the
    // failure box is still shown.
    again.open_round = [] {};
    quelvar::app::launch_mode_race(app(), again);
    EXPECT_EQ(round.closed, 1);
    EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace
