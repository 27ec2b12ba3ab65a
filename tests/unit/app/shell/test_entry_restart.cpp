// The restart: the pending save first, then the successor started for real (a double that
// records how it was started stands in for the program), then the window gone and the event
// loop ended with status 0. A restart that cannot start its successor changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include "app/shell/entry.h"
#include "app/shell/entry_restart.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "fixtures/program_runs.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"

namespace fs = std::filesystem;
namespace app = quelvar::app;
namespace platform = quelvar::platform;
namespace logging = quelvar::logging;
using namespace quelvar::testing::entry;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using Args = std::vector<std::string>;

namespace {

// A real restart would start the program again and end this process's own loop, so the tests pass
// restart_application an environment whose spawn and quit are their own. Flush hooks and spawn
// append to order, which gives the sequence to check; started keeps the pids of the successors
// that did start, for TearDown to reap.
class AppEntryRestart : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        ::setenv("RECORDER_OUTPUT", (dir / "record.json").c_str(), 1);
        logging::setup_logging(quelvar::config::VERSION, false,
                               {[this] { return dir / "quelvar.log"; }, dir / "fallback.log"});
        root = std::make_unique<QWidget>();
        root->show();
    }
    void TearDown() override {
        // The test's hook may capture this fixture, so an empty one replaces it before root and
        // the fixture go away; a hook left behind would hold a dangling this.
        app::set_before_restart(root.get(), {});
        ::unsetenv("RECORDER_OUTPUT");
        logging::close_logging();
        // Waits until the successors have ended, so none is left as a zombie or still writing its
        // record when dir is destroyed.
        for (pid_t pid : started) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }

    app::RestartEnvironment environment(Args arguments, fs::path executable) {
        app::RestartEnvironment env;
        env.inputs.arguments = std::move(arguments);
        env.inputs.running_executable = std::move(executable);
        env.inputs.install_dir = make_dir(dir / "install folder");
        env.inputs.working_dir = dir.path();
        env.inputs.pid = 4242;
        // "spawn" is noted before the attempt, so a start that fails still shows in order, while
        // no pid is kept for it.
        env.spawn = [this](const app::RelaunchCommand& command) {
            order.push_back("spawn");
            auto result = platform::spawn_detached(command.program, command.argv, command.working_dir);
            if (result) started.push_back(result.pid);
            return result;
        };
        return env;
    }

    // Runs the restart inside an event loop, as the settings dialog's button does; the loop's
    // exit status, or 42 when nothing ended it.
    int restart_in_loop(QWidget* window, app::RestartEnvironment env, std::string* failure = nullptr) {
        QEventLoop loop;
        env.quit = [&loop] { loop.exit(0); };
        QTimer::singleShot(0, &loop, [&] {
            // Qt does not support exceptions that leave a slot and cross its event loop, so the
            // error is caught here and its text handed out.
            try {
                app::restart_application(window, env);
            } catch (const std::exception& error) {
                if (failure) *failure = error.what();
            }
        });
        // A failed restart does not call quit, and exec would block for ever without this limit. A
        // restart slower than 1000 ms gives 42 as well.
        QTimer::singleShot(1000, &loop, [&] { loop.exit(42); });
        return loop.exec();
    }

    TempDir dir;
    std::unique_ptr<QWidget> root;  // after the QApplication
    std::vector<std::string> order;
    std::vector<pid_t> started;
};

TEST_F(AppEntryRestart, FlushesThenStartsTheSuccessorThenEndsTheLoopWithZero) {
    app::set_before_restart(root.get(), [this] { order.push_back("flush"); });
    const auto env =
        environment({"/old/quelvar", "--wait-for-pid", "abc", "a b", "", "--debug-fill-log", "ünï", "--wait-for-pid"},
                    quelvar::test_paths::argv_recorder());
    EXPECT_EQ(restart_in_loop(root.get(), env), 0);
    EXPECT_EQ(order, (Args{"flush", "spawn"}));
    EXPECT_FALSE(root->isVisible());

    // The successor runs on its own after the loop has ended, so its record has to be waited for.
    ASSERT_TRUE(eventually([&] { return fs::exists(dir / "record.json"); }));
    const auto record = nlohmann::json::parse(slurp(dir / "record.json"));
    // The first argument becomes the executable's path. The old pair "--wait-for-pid abc" and the
    // flag without a value at the end are replaced by one flag with the new pid, 4242; the spaced,
    // empty and non-ASCII arguments pass through unchanged, in their order.
    EXPECT_EQ(record["argv"].get<Args>(),
              (Args{quelvar::test_paths::argv_recorder(), "a b", "", "--debug-fill-log", "ünï", "--wait-for-pid", "4242"}));
    EXPECT_EQ(record["cwd"], (dir / "install folder").string());
    EXPECT_TRUE(record["session_leader"].get<bool>());
    // Three, as many as the standard streams: other descriptors open in this process do not reach
    // the successor.
    EXPECT_EQ(record["fds"].size(), 3u);
    EXPECT_NE(read_file(dir / "quelvar.log").find("] [INFO] [quelvar]: Restarting application...\n"),
              std::string::npos);
}

TEST_F(AppEntryRestart, WithoutAWindowTheSuccessorStillStartsAndTheLoopEnds) {
    EXPECT_EQ(restart_in_loop(nullptr, environment({"q"}, quelvar::test_paths::argv_recorder())), 0);
    EXPECT_EQ(order, (Args{"spawn"}));
    EXPECT_TRUE(eventually([&] { return fs::exists(dir / "record.json"); }));
}

// The flush has already run when the start fails, so order holds both steps; 42 and the visible
// window show that hiding and quitting come after a successful spawn.
TEST_F(AppEntryRestart, SuccessorThatCannotStartLeavesTheProgramRunning) {
    app::set_before_restart(root.get(), [this] { order.push_back("flush"); });
    std::string failure;
    const auto env = environment({(dir / "also-missing").string()}, dir / "missing-program");
    EXPECT_EQ(restart_in_loop(root.get(), env, &failure), 42);
    EXPECT_NE(failure.find("cannot be restarted"), std::string::npos) << failure;
    EXPECT_EQ(order, (Args{"flush", "spawn"}));
    EXPECT_TRUE(root->isVisible());
}

TEST_F(AppEntryRestart, FailedFlushStopsTheRestartBeforeAnythingStarts) {
    app::set_before_restart(root.get(), [] { throw std::runtime_error("disk full"); });
    std::string failure;
    EXPECT_EQ(restart_in_loop(root.get(), environment({"q"}, quelvar::test_paths::argv_recorder()), &failure), 42);
    EXPECT_EQ(failure, "disk full");
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(root->isVisible());
}

TEST_F(AppEntryRestart, ThisProcessesEnvironmentCarriesItsRememberedArguments) {
    app::remember_process_arguments({"quelvar", "--force-messagebox"});
    const auto env = app::restart_environment();
    EXPECT_EQ(env.inputs.arguments, (Args{"quelvar", "--force-messagebox"}));
    // The executable's name comes from the running process, not from the remembered first
    // argument, which says "quelvar".
    EXPECT_EQ(env.inputs.running_executable.filename(), "quelvar_tests");
    EXPECT_EQ(env.inputs.pid, static_cast<std::int64_t>(::getpid()));
    EXPECT_EQ(env.inputs.working_dir, fs::current_path());
    EXPECT_TRUE(env.spawn);
    EXPECT_TRUE(env.quit);
    // The remembered arguments belong to the process, so they are cleared for the tests that run
    // after this one.
    app::remember_process_arguments({});
}

}  // namespace
