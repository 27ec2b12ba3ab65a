// The hooks at the thread boundaries: a failing main-thread callback is logged CRITICAL and
// gets the crash dialog; a failing worker is logged with its name and, once the application
// has registered its dispatcher, announced by the background-error box on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTextEdit>

#include "app/shell/crash_guard.h"
#include "app/shell/entry.h"
#include "app/shell/entry_native_box.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "ui/foundation/messagebox.h"

namespace app = quelvar::app;
namespace ui = quelvar::ui;
namespace logging = quelvar::logging;
using namespace std::chrono_literals;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;

namespace {

// Stands in for the application's run_on_ui_thread: workers queue, the test's main thread runs.
class Dispatcher {
public:
    void post(std::function<void()> step) {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
        ready_.notify_all();
    }
    // Waits for one posted step and runs it here; false when none came.
    bool run_one(std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_for(lock, timeout, [this] { return !steps_.empty(); })) return false;
        auto step = std::move(steps_.front());
        steps_.pop_front();
        lock.unlock();
        step();
        return true;
    }
    std::size_t pending() {
        std::lock_guard lock(mutex_);
        return steps_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> steps_;
};

class AppCrashGuard : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        logging::setup_logging(quelvar::config::VERSION, false, {[this] { return dir / "quelvar.log"; }, dir / "fallback.log"});
        ::unsetenv("QUELVAR_SUPPRESS_CRASH_DIALOG");
        app::remember_process_arguments({"quelvar"});
    }
    void TearDown() override {
        app::register_ui_dispatcher({});
        app::set_native_box_answerer({});
        ui::set_box_answerer({});
        logging::close_logging();
    }
    std::string log() const { return read_file(dir / "quelvar.log"); }
    // Waits until the log holds `text` (a worker writes it on its own thread).
    bool log_gets(const std::string& text) {
        for (int i = 0; i < 250; ++i) {
            if (log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    TempDir dir;
};

TEST_F(AppCrashGuard, FailingCallbackIsLoggedCriticalAndGetsTheCrashDialog) {
    int dialogs = 0;
    QString summary;
    app::set_native_box_answerer([&](QMessageBox& box) {
        ++dialogs;
        summary = box.informativeText();
        box.escapeButton()->click();
    });
    bool after = false;
    app::run_guarded([] { throw std::out_of_range("slot 7"); });
    app::run_guarded([&] { after = true; });
    EXPECT_TRUE(after);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(summary, "std::out_of_range: slot 7");
    EXPECT_NE(log().find("] [CRITICAL] [quelvar]: UNHANDLED EXCEPTION\nstd::out_of_range: slot 7\n"), std::string::npos) << log();
}

TEST_F(AppCrashGuard, SuppressedDialogLeavesTheLogLineOnly) {
    ::setenv("QUELVAR_SUPPRESS_CRASH_DIALOG", "1", 1);
    int dialogs = 0;
    app::set_native_box_answerer([&](QMessageBox& box) {
        ++dialogs;
        box.escapeButton()->click();
    });
    app::run_guarded([] { throw std::runtime_error("quiet"); });
    ::unsetenv("QUELVAR_SUPPRESS_CRASH_DIALOG");
    EXPECT_EQ(dialogs, 0);
    EXPECT_NE(log().find("UNHANDLED EXCEPTION\nstd::runtime_error: quiet"), std::string::npos);
}

TEST_F(AppCrashGuard, WorkerFailureIsLoggedWithItsNameAndAnnouncedOnTheMainThread) {
    Dispatcher dispatcher;
    app::register_ui_dispatcher([&](std::function<void()> step) { dispatcher.post(std::move(step)); });
    QString title, message;
    int boxes = 0;
    ui::set_box_answerer([&](ui::MessageDialog& box) {
        ++boxes;
        title = box.windowTitle();
        message = box.body()->toPlainText();
        box.choose(ui::BoxResult::ok);
    });
    int crash_dialogs = 0;
    app::set_native_box_answerer([&](QMessageBox& box) {
        ++crash_dialogs;
        box.escapeButton()->click();
    });

    app::spawn_worker("ResultFetcher", [] { throw std::runtime_error("offline <b>now</b>"); });
    ASSERT_TRUE(dispatcher.run_one());
    EXPECT_TRUE(log_gets("] [CRITICAL] [quelvar]: UNHANDLED EXCEPTION IN THREAD 'ResultFetcher'\nstd::runtime_error: offline <b>now</b>\n"))
        << log();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(title, "Background Error");
    // The failure's words arrive as typed, not as markup.
    EXPECT_EQ(message, "A background task encountered an error:\nstd::runtime_error: offline <b>now</b>");
    EXPECT_EQ(crash_dialogs, 0);  // workers never get the crash dialog
}

TEST_F(AppCrashGuard, WorkerFailureBeforeTheApplicationRegisteredIsOnlyLogged) {
    int boxes = 0;
    ui::set_box_answerer([&](ui::MessageDialog& box) {
        ++boxes;
        box.choose(ui::BoxResult::ok);
    });
    app::spawn_worker("", [] { throw std::logic_error("early"); });
    EXPECT_TRUE(log_gets("UNHANDLED EXCEPTION IN THREAD 'UnknownThread'\nstd::logic_error: early")) << log();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(boxes, 0);
}

TEST_F(AppCrashGuard, WorkerThatSucceedsPostsNothing) {
    Dispatcher dispatcher;
    app::register_ui_dispatcher([&](std::function<void()> step) { dispatcher.post(std::move(step)); });
    std::atomic<bool> ran{false};
    app::spawn_worker("Quiet", [&] { ran = true; });
    EXPECT_FALSE(dispatcher.run_one(300ms));
    EXPECT_TRUE(ran);
    EXPECT_EQ(log().find("UNHANDLED"), std::string::npos);
}

TEST_F(AppCrashGuard, WorkerRunsUnderItsNameOnItsOwnThread) {
    std::mutex mutex;
    std::condition_variable done;
    std::string name;
    std::thread::id id;
    app::spawn_worker("SteamStartupCheckLong", [&] {
        char buffer[32] = {};
        ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
        std::lock_guard lock(mutex);
        name = buffer;
        id = std::this_thread::get_id();
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, 5s, [&] { return !name.empty(); }));
    EXPECT_EQ(name, "SteamStartupChe");  // the system keeps 15 bytes
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_TRUE(app::on_main_thread());
}

TEST_F(AppCrashGuard, DispatcherThatRefusesTheNoticeLeavesTheLogLine) {
    // A closed queue must not turn one worker failure into the end of the program.
    app::register_ui_dispatcher([](std::function<void()>) { throw std::runtime_error("queue closed"); });
    app::spawn_worker("W", [] { throw std::runtime_error("first"); });
    EXPECT_TRUE(log_gets("UNHANDLED EXCEPTION IN THREAD 'W'\nstd::runtime_error: first"));
    std::this_thread::sleep_for(100ms);
}

}  // namespace
