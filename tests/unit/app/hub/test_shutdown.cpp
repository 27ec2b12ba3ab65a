// Closing the program: the steps in their order whichever of them fails, the window that is
// always destroyed, and the deferred career save that closing and restarting write first.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCloseEvent>
#include <QMainWindow>

#include "app/shell/entry_restart.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/sound.h"

namespace {

using quelvar::app::ShutdownSteps;
using namespace quelvar::testing::app;

struct CloseRun {
    std::vector<std::string> steps;
    std::vector<std::string> log;
};

// Every step records its name and throws when it is the one named to fail.
CloseRun close_with(const std::string& failing, bool race_active) {
    CloseRun run;
    const auto step = [&run, failing](const std::string& name) {
        return [&run, failing, name] {
            run.steps.push_back(name);
            if (name == failing) throw std::runtime_error(name + " broke");
        };
    };
    ShutdownSteps steps;
    steps.set_abort_flag = step("abort");
    steps.hide_window = step("hide");
    steps.flush_pending_save = step("flush");
    steps.restore_ai_mods = step("restore");
    steps.is_race_active = [&run, failing, race_active] {
        run.steps.push_back("race?");
        if (failing == "race?") throw std::runtime_error("race? broke");
        return race_active;
    };
    steps.terminate_active_race = step("terminate");
    steps.destroy_window = step("destroy");
    steps.log_event = [&run](const std::string& line) { run.log.push_back(line); };
    quelvar::app::run_shutdown(steps);
    return run;
}

TEST(AppShutdownOrder, EveryStepRunsWhicheverFails) {
    using Lines = std::vector<std::string>;
    const Lines all_no_race = {"abort", "hide", "flush", "restore", "race?", "flush", "destroy"};
    const Lines all_race = {"abort", "hide", "flush", "restore", "race?", "terminate", "flush", "destroy"};
    struct Case {
        std::string failing;
        bool race;
        Lines steps;
        Lines log;
    };
    const std::vector<Case> cases = {
        {"", false, all_no_race, {}},
        {"", true, all_race, {}},
        {"abort", true, all_race, {}},
        {"hide", false, all_no_race, {}},
        {"flush",
         false,
         all_no_race,
         {"[APP CLOSE] Error writing the pending career save: flush broke",
          "[APP CLOSE] Error writing the pending career save: flush broke"}},
        {"restore", true, all_race, {"[APP CLOSE] Error during exit cleanup: restore broke"}},
        {"race?",
         true,
         {"abort", "hide", "flush", "restore", "race?", "flush", "destroy"},
         {"[APP CLOSE] Error terminating active race: race? broke"}},
        {"terminate", true, all_race, {"[APP CLOSE] Error terminating active race: terminate broke"}},
        {"destroy", false, all_no_race, {}},
    };
    for (const auto& c : cases) {
        const CloseRun run = close_with(c.failing, c.race);
        EXPECT_EQ(run.steps, c.steps) << "failing: " << c.failing;
        EXPECT_EQ(run.log, c.log) << "failing: " << c.failing;
    }
}

TEST(AppShutdownOrder, AFailingLogDoesNotStopTheClose) {
    bool destroyed = false;
    ShutdownSteps steps;
    steps.restore_ai_mods = [] { throw std::runtime_error("restore broke"); };
    steps.log_event = [](const std::string&) { throw std::runtime_error("log broke"); };
    steps.destroy_window = [&] { destroyed = true; };
    quelvar::app::run_shutdown(steps);
    EXPECT_TRUE(destroyed);
}

class AppShutdownHub : public HubTest {
protected:
    void SetUp() override { quelvar::testing::write_file(sandbox.settings_file(), R"({"locale": "en"})"); }
};

TEST_F(AppShutdownHub, ClosingTheWindowWritesThePendingSaveAndDestroysTheWindow) {
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    QPointer<QMainWindow> root = hub.root();
    app.schedule_deferred_tournament_save(60000);
    ASSERT_TRUE(app.progress._deferred_tournament_save_id);
    LogCapture log;

    // The window manager's close request goes to the shutdown steps, not to Qt's own close.
    ASSERT_TRUE(root->isVisible());
    root->close();
    EXPECT_TRUE(app.launch._abort_launch_in_progress);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(log.count("Writing the pending career save now"), 1u) << log.text();
    EXPECT_FALSE(app.progress._deferred_tournament_save_id);
    EXPECT_FALSE(app.threads.ui_dispatch->pump_active());
    pump_events(20);
    EXPECT_FALSE(root);  // destroyed once the close event was done with
}

TEST_F(AppShutdownHub, WithoutAPendingSaveNothingIsWritten) {
    HubHarness hub(sandbox.cfg);
    LogCapture log;
    hub.app().on_app_close();
    EXPECT_EQ(log.count("Writing the pending career save now"), 0u);
    QPointer<QMainWindow> root = hub.root();
    pump_events(20);
    EXPECT_FALSE(root);
}

TEST_F(AppShutdownHub, ADeferredSaveRunsOnceWhicheverComesFirst) {
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    LogCapture log;
    app.schedule_deferred_tournament_save(30);
    app.schedule_deferred_tournament_save(40);  // replaces the first
    pump_events(150);
    EXPECT_FALSE(app.progress._deferred_tournament_save_id);
    // It fired by itself, so the flush has nothing left to write.
    app.flush_pending_save();
    EXPECT_EQ(log.count("Writing the pending career save now"), 0u);
}

TEST_F(AppShutdownHub, ARestartWritesThePendingSaveBeforeTheSuccessorStarts) {
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    app.schedule_deferred_tournament_save(60000);
    LogCapture log;
    std::vector<std::string> order;
    quelvar::app::RestartEnvironment environment;
    environment.inputs.arguments = {"/opt/quelvar/quelvar"};
    environment.inputs.running_executable = "/opt/quelvar/quelvar";
    environment.inputs.working_dir = "/";
    environment.inputs.pid = 4242;
    environment.spawn = [&](const quelvar::app::RelaunchCommand&) {
        order.push_back(log.contains("Writing the pending career save now") ? "spawn after save" : "spawn before save");
        quelvar::platform::SpawnResult started;
        started.pid = 99999;
        return started;
    };
    quelvar::app::restart_application(hub.root(), environment);
    EXPECT_EQ(order, (std::vector<std::string>{"spawn after save"}));
    EXPECT_FALSE(app.progress._deferred_tournament_save_id);
}

// Two application objects in one process, as the two-machine tests run them: a restart writes
// the pending save of the object that restarts, and sounds keep following live settings when
// the other object goes.
TEST_F(AppShutdownHub, TwoObjectsKeepTheirOwnRestartSaveAndSoundSettings) {
    const std::filesystem::path sounds = quelvar::testing::make_dir(sandbox.box.root / "sounds");
    quelvar::testing::write_file(sounds / "app_notification.wav", "RIFF");
    auto backend = std::make_unique<quelvar::ui::RecordingSoundBackend>();
    quelvar::ui::RecordingSoundBackend* recorder = backend.get();
    quelvar::ui::install_app_sound(
        std::make_unique<quelvar::ui::AppSound>(std::move(backend), sounds, sandbox.box.root / "none.json"));
    struct Uninstall {
        ~Uninstall() { quelvar::ui::install_app_sound(nullptr); }
    } uninstall;

    HubHarness first(sandbox.cfg);
    AppSandbox other;
    quelvar::testing::write_file(other.settings_file(), R"({"locale": "en"})");
    auto second = std::make_unique<HubHarness>(other.cfg);
    first.app().settings.app_settings = {{"sound_volume", 40}};
    second->app().settings.app_settings = {{"sound_volume", 100}};

    quelvar::app::RestartEnvironment environment;
    environment.inputs.arguments = {"/opt/quelvar/quelvar"};
    environment.inputs.running_executable = "/opt/quelvar/quelvar";
    environment.inputs.working_dir = "/";
    environment.inputs.pid = 4242;
    environment.spawn = [](const quelvar::app::RelaunchCommand&) {
        quelvar::platform::SpawnResult started;
        started.pid = 99999;
        return started;
    };

    // The first restarts while the second, started later, still runs.
    first.app().schedule_deferred_tournament_save(60000);
    second->app().schedule_deferred_tournament_save(60000);
    quelvar::app::restart_application(first.root(), environment);
    EXPECT_FALSE(first.app().progress._deferred_tournament_save_id) << "the restarting object's save was not written";
    EXPECT_TRUE(second->app().progress._deferred_tournament_save_id) << "the other object's save ran instead";

    // The second goes: the first keeps its restart save and its sound settings.
    second.reset();
    first.app().schedule_deferred_tournament_save(60000);
    quelvar::app::restart_application(first.root(), environment);
    EXPECT_FALSE(first.app().progress._deferred_tournament_save_id);
    recorder->calls.clear();
    quelvar::ui::play_app_sound("app_notification.wav");
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder->calls[0].volume, 0.4);
}

}  // namespace
