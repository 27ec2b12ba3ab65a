// Closing the program: the steps in their order whichever of them fails, the window that is
// always destroyed, the deferred career save that closing and restarting write first, and the
// icon worker that is gone with the application object.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCloseEvent>
#include <QImage>
#include <QMainWindow>
#include <QRandomGenerator>

#include "app/hub/channel_icon_pictures.h"
#include "app/shell/crash_guard.h"
#include "app/shell/entry_restart.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/temp_dir.h"
#include "fixtures/workers_settled.h"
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

// The icon decoder's queue at the close: what waits is dropped, the decode under way is the
// last, and a later request starts no decoder.
TEST(ChannelIconDecoderStop, WhatWaitsIsDroppedAndNothingStartsAfter) {
    quelvar::testing::TempDir dir;
    std::vector<std::string> paths;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) {
        paths.push_back((dir.path() / name).string());
        quelvar::testing::write_file(paths.back(), "png");
    }
    int started = 0;
    std::shared_ptr<quelvar::app::IconDecodeQueue> queue;
    quelvar::app::ChannelIconPictures pictures([&](std::shared_ptr<quelvar::app::IconDecodeQueue> given) {
        ++started;
        queue = std::move(given);
        return std::thread();
    });
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pictures.lookup(paths[i], 24));
    ASSERT_EQ(started, 1);
    const auto under_way = queue->take();
    ASSERT_TRUE(under_way);
    EXPECT_EQ(under_way->path, paths[0]);

    pictures.stop_worker();
    EXPECT_FALSE(queue->take()) << "a decode that waited was still handed out after the stop";
    EXPECT_FALSE(pictures.lookup(paths[3], 24));
    EXPECT_EQ(started, 1) << "a decoder was started after the stop";
    EXPECT_FALSE(queue->take());
    EXPECT_EQ(pictures.decodes_pending(), 0);
}

// Closing while a board's icons are still being decoded, as a player closes a window that has
// just shown two hundred channels: the decoder is gone with the application object, before the
// window and Qt's own objects go, however many decodes were still waiting.
TEST_F(AppShutdownHub, ClosingWithTwoHundredIconsPendingLeavesNoDecoderRunning) {
    constexpr int kIcons = 200;
    constexpr int kCloses = 50;
    // Noise does not compress: each decode takes a while, so the queue is far from done at the close.
    QImage noise(512, 512, QImage::Format_ARGB32);
    QRandomGenerator random(72);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) line[x] = random.generate() | 0xff000000u;
    }
    const std::filesystem::path icons = quelvar::testing::make_dir(sandbox.box.root / "icons");
    const std::filesystem::path first = icons / "channel_0.png";
    ASSERT_TRUE(noise.save(QString::fromStdString(first.string()), "PNG"));
    std::vector<std::string> paths = {first.string()};
    for (int i = 1; i < kIcons; ++i) {
        paths.push_back((icons / ("channel_" + std::to_string(i) + ".png")).string());
        std::filesystem::create_hard_link(first, paths.back());
    }
    ASSERT_TRUE(quelvar::testing::wait_for_workers()) << "workers of earlier tests still run";

    for (int close = 0; close < kCloses; ++close) {
        auto hub = std::make_unique<HubHarness>(sandbox.cfg);
        QPointer<QMainWindow> root = hub->root();
        for (const std::string& path : paths) EXPECT_FALSE(hub->app().get_shown_channel_icon(path, 100));
        ASSERT_EQ(hub->app().profile.channel_icons.decodes_pending(), kIcons);
        ASSERT_GE(quelvar::app::running_worker_count(), 1) << "no decoder was started";

        // The player's close, then the application object goes as the program's end lets it go.
        root->close();
        ASSERT_TRUE(pump_until([&root] { return root.isNull(); }));
        hub.reset();
        ASSERT_EQ(quelvar::app::running_worker_count(), 0)
            << "a decoder outlived the application object at close " << close;
    }
}

}  // namespace
