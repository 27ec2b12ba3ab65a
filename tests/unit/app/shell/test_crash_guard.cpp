// The hooks at the thread boundaries: a failing main-thread callback is logged CRITICAL and
// gets the crash dialog; a failing worker is logged with its name and, once the application
// has registered its dispatcher, announced by the background-error box on the main thread.
// Every crash either hook sees leaves its Markdown report in the logs folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTextEdit>

#include "app/shell/crash_guard.h"
#include "app/shell/crash_report.h"
#include "app/shell/crash_report_dialog.h"
#include "app/shell/entry.h"
#include "app/shell/entry_native_box.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "fixtures/thread_nice.h"
#include "platform/thread_priority.h"
#include "ui/foundation/messagebox.h"

namespace app = quelvar::app;
namespace fs = std::filesystem;
namespace ui = quelvar::ui;
namespace logging = quelvar::logging;
using namespace std::chrono_literals;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using quelvar::testing::app::ScopedEnv;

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
        logging::setup_logging(quelvar::config::VERSION, false,
                               {[this] { return dir / "quelvar.log"; }, dir / "fallback.log"});
        ::unsetenv("QUELVAR_SUPPRESS_CRASH_DIALOG");
        ::unsetenv("QUELVAR_FORCE_MESSAGEBOX");
        app::remember_process_arguments({"quelvar"});
    }
    void TearDown() override {
        app::unregister_ui_dispatcher(this);
        app::unregister_ui_dispatcher(&second_owner);
        app::set_native_box_answerer({});
        ui::set_box_answerer({});
        logging::close_logging();
    }
    std::string log() const { return read_file(dir / "quelvar.log"); }
    // A second application object's registration.
    int second_owner = 0;
    // Waits until the log holds `text` (a worker writes it on its own thread).
    bool log_gets(const std::string& text) {
        for (int i = 0; i < 250; ++i) {
            if (log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Where the hooks leave the report: next to the log of the installed configuration, or in the
    // home folder while none is installed (a test's own, below).
    static fs::path report_file() {
        const quelvar::config::Config* cfg = quelvar::config::is_installed() ? &quelvar::config::current() : nullptr;
        return app::crash_log_file(cfg).parent_path() / "crash_report.md";
    }
    static std::string report_of(const std::string& summary) {
        return "# Quelvar - Application Error (" + app::display_version(quelvar::config::VERSION) +
               ")\n## A critical error occurred in Quelvar\n**Summary:** `" + summary + "`\n\n```\n" + summary +
               "\n\n```";
    }
    // Waits until the report file holds `text` (a worker writes it on its own thread).
    static bool report_gets(const std::string& text) {
        for (int i = 0; i < 250; ++i) {
            if (fs::exists(report_file()) && read_file(report_file()) == text) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    TempDir dir;
    ScopedEnv env{{"HOME", dir.path().string()}};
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
    EXPECT_NE(log().find("] [CRITICAL] [quelvar]: UNHANDLED EXCEPTION\nstd::out_of_range: slot 7\n"), std::string::npos)
        << log();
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

struct ReportCase {
    const char* name;
    const char* variable;  // set to "1" for this crash
    int dialogs;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class AppCrashGuardReport : public AppCrashGuard, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(AppCrashGuardReport, MainThreadCrashLeavesItsReportWhicheverBoxComes) {
    const auto& c = GetParam();
    ScopedEnv variable;
    if (c.variable) variable.set(c.variable, "1");
    write_file(report_file(), "# an older crash");
    int dialogs = 0;
    app::set_native_box_answerer([&](QMessageBox& box) {
        ++dialogs;
        // Closing the box copies nothing: the report is there all the same.
        box.escapeButton()->click();
    });
    app::run_guarded([] { throw std::length_error("lap table"); });
    EXPECT_EQ(dialogs, c.dialogs);
    EXPECT_EQ(read_file(report_file()), report_of("std::length_error: lap table"));
    EXPECT_NE(log().find("] [INFO] [quelvar]: Crash report written to " + report_file().string()), std::string::npos)
        << log();
}

INSTANTIATE_TEST_SUITE_P(App, AppCrashGuardReport,
                         ::testing::Values(ReportCase{"Dialog", nullptr, 1},
                                           ReportCase{"PlainBox", "QUELVAR_FORCE_MESSAGEBOX", 1},
                                           ReportCase{"Suppressed", "QUELVAR_SUPPRESS_CRASH_DIALOG", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppCrashGuard, ACrashWhileTheDialogIsOpenReplacesTheReportThatIsThenCopied) {
    int dialogs = 0;
    app::set_native_box_answerer([&](QMessageBox& box) {
        ++dialogs;
        // A timer failing inside the dialog's own event loop: the newer crash gets the file.
        app::run_guarded([] { throw std::runtime_error("second"); });
        for (auto* button : box.buttons()) {
            if (button->text().remove('&') == "Copy Report to Clipboard") button->click();
        }
    });
    app::run_guarded([] { throw std::runtime_error("first"); });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), report_of("std::runtime_error: first"));
    EXPECT_EQ(read_file(report_file()), report_of("std::runtime_error: second"));
}

TEST_F(AppCrashGuard, ReportThatCannotBeWrittenIsLoggedAndTheCrashHandledAsBefore) {
    if (quelvar::config::is_installed())
        GTEST_SKIP() << "a configuration installed in this process keeps its logs folder";
    env.set("HOME", (dir / "missing").string());
    int dialogs = 0;
    app::set_native_box_answerer([&](QMessageBox& box) {
        ++dialogs;
        box.escapeButton()->click();
    });
    bool after = false;
    app::run_guarded([] { throw std::runtime_error("disk gone"); });
    app::run_guarded([&] { after = true; });
    EXPECT_TRUE(after);
    EXPECT_EQ(dialogs, 1);
    const std::string text = log();
    EXPECT_NE(text.find("] [WARNING] [quelvar]: The crash report cannot be written to " +
                        (dir / "missing" / "crash_report.md").string()),
              std::string::npos)
        << text;
    // One crash, one critical line: the failed write is not reported as another crash.
    EXPECT_EQ(text.find("UNHANDLED EXCEPTION"), text.rfind("UNHANDLED EXCEPTION")) << text;
}

TEST_F(AppCrashGuard, WorkerFailureIsLoggedWithItsNameAndAnnouncedOnTheMainThread) {
    Dispatcher dispatcher;
    app::register_ui_dispatcher(this, [&](std::function<void()> step) { dispatcher.post(std::move(step)); });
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
    EXPECT_TRUE(
        log_gets("] [CRITICAL] [quelvar]: UNHANDLED EXCEPTION IN THREAD 'ResultFetcher'\nstd::runtime_error: offline "
                 "<b>now</b>\n"))
        << log();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(title, "Background Error");
    // The failure's words arrive as typed, not as markup.
    EXPECT_EQ(message, "A background task encountered an error:\nstd::runtime_error: offline <b>now</b>");
    EXPECT_EQ(crash_dialogs, 0);  // workers never get the crash dialog
    EXPECT_TRUE(report_gets(report_of("std::runtime_error: offline <b>now</b>")));
}

TEST_F(AppCrashGuard, WorkerFailureReachesTheObjectStillThereWhenAnotherWent) {
    Dispatcher first;
    Dispatcher second;
    app::register_ui_dispatcher(this, [&](std::function<void()> step) { first.post(std::move(step)); });
    app::register_ui_dispatcher(&second_owner, [&](std::function<void()> step) { second.post(std::move(step)); });
    int boxes = 0;
    ui::set_box_answerer([&](ui::MessageDialog& box) {
        ++boxes;
        box.choose(ui::BoxResult::ok);
    });
    // The newer object goes first; the older one's queue gets the report.
    app::unregister_ui_dispatcher(&second_owner);
    app::spawn_worker("ResultFetcher", [] { throw std::runtime_error("offline"); });
    ASSERT_TRUE(first.run_one());
    EXPECT_FALSE(second.run_one(std::chrono::milliseconds(200)));
    EXPECT_EQ(boxes, 1);
}

TEST_F(AppCrashGuard, WorkerFailureBeforeTheApplicationRegisteredIsOnlyLogged) {
    int boxes = 0;
    ui::set_box_answerer([&](ui::MessageDialog& box) {
        ++boxes;
        box.choose(ui::BoxResult::ok);
    });
    app::spawn_worker("", [] { throw std::logic_error("early"); });
    EXPECT_TRUE(log_gets("UNHANDLED EXCEPTION IN THREAD 'UnknownThread'\nstd::logic_error: early")) << log();
    EXPECT_TRUE(report_gets(report_of("std::logic_error: early")));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(boxes, 0);
}

TEST_F(AppCrashGuard, WorkerThatSucceedsPostsNothing) {
    Dispatcher dispatcher;
    app::register_ui_dispatcher(this, [&](std::function<void()> step) { dispatcher.post(std::move(step)); });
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

// Work the player does not wait on runs below the thread that starts it (the window's); any
// other worker runs level with it, and the starter keeps its own priority.
TEST_F(AppCrashGuard, ABackgroundWorkerRunsBelowItsStarter) {
    const std::optional<int> starter = quelvar::testing::own_thread_nice();
    ASSERT_TRUE(starter);
    if (*starter >= 19) GTEST_SKIP() << "the tests already run at the lowest priority";
    const struct {
        const char* what;
        app::WorkerPriority priority;
        int nice;
    } cases[] = {
        {"window", app::WorkerPriority::window, *starter},
        {"background", app::WorkerPriority::background,
         std::min(19, *starter + quelvar::platform::BACKGROUND_NICE_STEPS)},
    };
    for (const auto& c : cases) {
        std::optional<int> seen;
        std::thread worker = app::spawn_joinable_worker(
            "NiceProbe", [&seen] { seen = quelvar::testing::own_thread_nice(); }, c.priority);
        worker.join();
        ASSERT_TRUE(seen) << c.what;
        EXPECT_EQ(*seen, c.nice) << c.what;
    }
    EXPECT_EQ(quelvar::testing::own_thread_nice(), starter);
}

// Whoever handed a worker its transport or folder waits for the count to reach 0 before
// letting them go: the count holds until the worker's captured copies are gone too, whether
// its body ended or threw.
TEST_F(AppCrashGuard, AWorkerCountsAsRunningUntilWhatItCapturedIsGone) {
    // Only the copy that goes on the worker's own thread is slow and marks itself gone.
    struct SlowToGo {
        std::shared_ptr<std::atomic<bool>> gone;
        std::thread::id test_thread = std::this_thread::get_id();
        ~SlowToGo() {
            if (!gone || std::this_thread::get_id() == test_thread) return;
            std::this_thread::sleep_for(200ms);
            *gone = true;
        }
    };
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "a body that throws" : "a body that ends");
        ASSERT_EQ(app::running_worker_count(), 0);
        auto gone = std::make_shared<std::atomic<bool>>(false);
        {
            SlowToGo held{gone};
            app::spawn_worker("Holder", [held, throws] {
                if (throws) throw std::runtime_error("the holder broke");
            });
        }
        EXPECT_EQ(app::running_worker_count(), 1);
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (app::running_worker_count() > 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(app::running_worker_count(), 0);
        EXPECT_TRUE(*gone) << "the count dropped before the captured copy went";
    }
}

TEST_F(AppCrashGuard, DispatcherThatRefusesTheNoticeLeavesTheLogLine) {
    // A closed queue must not turn one worker failure into the end of the program.
    app::register_ui_dispatcher(this, [](std::function<void()>) { throw std::runtime_error("queue closed"); });
    app::spawn_worker("W", [] { throw std::runtime_error("first"); });
    EXPECT_TRUE(log_gets("UNHANDLED EXCEPTION IN THREAD 'W'\nstd::runtime_error: first"));
    std::this_thread::sleep_for(100ms);
}

}  // namespace
