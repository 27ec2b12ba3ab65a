#include "app/shell/crash_guard.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>
#include <thread>
#include <utility>

#include <pthread.h>

#include <QCoreApplication>
#include <QThread>

#include "app/shell/crash_report.h"
#include "app/shell/crash_report_dialog.h"
#include "app/shell/entry_texts.h"
#include "core/log/logger.h"
#include "platform/thread_priority.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {
namespace {

using Dispatcher = std::function<void(std::function<void()>)>;

// Static initialisation runs on the thread that starts the program.
const std::thread::id g_start_thread = std::this_thread::get_id();
std::atomic<bool> g_hooks_installed{false};
// Workers started and not yet gone, their captured state included.
std::atomic<int> g_running_workers{0};

// One entry per application object, the newest last: two objects may share a process (the
// tests run two machines in one), and the one that goes first must not take the other's
// reports with it.
std::mutex g_dispatcher_mutex;
std::vector<std::pair<const void*, std::shared_ptr<const Dispatcher>>> g_dispatchers;

std::shared_ptr<const Dispatcher> dispatcher() {
    std::lock_guard lock(g_dispatcher_mutex);
    return g_dispatchers.empty() ? nullptr : g_dispatchers.back().second;
}

std::string without_final_line_feed(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string current_thread_name() {
    char name[32] = {};
    if (::pthread_getname_np(::pthread_self(), name, sizeof name) != 0) return {};
    return name;
}

[[noreturn]] void on_terminate() noexcept {
    static std::atomic<bool> entered{false};
    if (!entered.exchange(true)) {
        try {
            if (const auto error = std::current_exception()) {
                if (on_main_thread()) {
                    log_unhandled_exception(error);
                } else {
                    log_thread_exception(current_thread_name(), error);
                }
            } else {
                logging::logger()->critical("UNHANDLED EXCEPTION\nthe program was terminated without an exception");
            }
        } catch (...) {
        }
    }
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace

bool on_main_thread() {
    if (const auto* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == g_start_thread;
}

void install_crash_hooks() {
    std::set_terminate(on_terminate);
    g_hooks_installed = true;
}

bool crash_hooks_installed() { return g_hooks_installed; }

void log_unhandled_exception(const std::exception_ptr& error) {
    const auto crash = describe_crash(error);
    logging::logger()->critical("UNHANDLED EXCEPTION\n" + without_final_line_feed(crash.traceback));
    write_crash_report(crash);
    show_native_crash_dialog(crash);
}

void log_thread_exception(const std::string& thread_name, const std::exception_ptr& error) {
    const auto crash = describe_crash(error);
    const std::string name = thread_name.empty() ? "UnknownThread" : thread_name;
    logging::logger()->critical("UNHANDLED EXCEPTION IN THREAD '" + name + "'\n" +
                                without_final_line_feed(crash.traceback));
    write_crash_report(crash);
    const auto post = dispatcher();
    if (!post) return;
    try {
        (*post)([summary = crash.short_summary] {
            try {
                const std::string title = localized_text("msgbox_worker_error_title", "Background Error");
                const std::string message =
                    localized_text("msgbox_worker_error_msg", "A background task encountered an error:") + "\n" +
                    ui::markup::escape_markup(summary);
                ui::showerror(title, message);
            } catch (...) {
                // The log line above is the record of the failure; the box is only a notice.
            }
        });
    } catch (...) {
    }
}

void run_guarded(const std::function<void()>& fn) {
    try {
        if (fn) fn();
    } catch (...) {
        log_unhandled_exception(std::current_exception());
    }
}

void spawn_worker(const std::string& name, std::function<void()> fn, WorkerPriority priority) {
    spawn_joinable_worker(name, std::move(fn), priority).detach();
}

std::thread spawn_joinable_worker(const std::string& name, std::function<void()> fn, WorkerPriority priority) {
    g_running_workers.fetch_add(1);
    try {
        return std::thread([name, fn = std::move(fn), priority]() mutable {
            {
                // The body and what it captured go before the worker counts as gone: a copy of
                // a client or a path may be the last thing still holding on to its owner's state.
                std::function<void()> body = std::move(fn);
                // The system keeps 15 bytes of a thread's name; the log keeps all of it.
                ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
                // Refused, the work still runs, only at the window's priority.
                if (priority == WorkerPriority::background) platform::run_current_thread_in_background();
                try {
                    if (body) body();
                } catch (...) {
                    log_thread_exception(name, std::current_exception());
                }
            }
            g_running_workers.fetch_sub(1);
        });
    } catch (...) {
        g_running_workers.fetch_sub(1);
        throw;
    }
}

int running_worker_count() { return g_running_workers.load(); }

void register_ui_dispatcher(const void* owner, std::function<void(std::function<void()>)> post) {
    auto stored = post ? std::make_shared<const Dispatcher>(std::move(post)) : nullptr;
    std::lock_guard lock(g_dispatcher_mutex);
    std::erase_if(g_dispatchers, [owner](const auto& entry) { return entry.first == owner; });
    if (stored) g_dispatchers.emplace_back(owner, std::move(stored));
}

void unregister_ui_dispatcher(const void* owner) { register_ui_dispatcher(owner, {}); }

}  // namespace quelvar::app
