#pragma once
// Every exception that would escape at a thread boundary ends here: it is logged CRITICAL
// with its description, and the player sees the crash dialog (main thread) or the
// background-error box (worker threads). Nothing may cross the Qt event loop or a thread
// boundary as an exception.
#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace quelvar::app {

// The main-thread hook: logs "UNHANDLED EXCEPTION" CRITICAL, leaves the crash report in the logs
// folder and shows the crash dialog.
void log_unhandled_exception(const std::exception_ptr& error);
// The worker hook: logs "UNHANDLED EXCEPTION IN THREAD '<name>'" CRITICAL, leaves the crash
// report in the logs folder and, once a UI dispatcher is registered, posts the background-error
// box to the main thread.
void log_thread_exception(const std::string& thread_name, const std::exception_ptr& error);

// Runs `fn` and hands anything it throws to log_unhandled_exception. Every timer, signal and
// dispatched callback of the main thread goes through this.
void run_guarded(const std::function<void()>& fn);
// How a worker shares the processor with the window: `background` for work the player does not
// wait on, which then runs below the window's thread (platform/thread_priority.h).
enum class WorkerPriority { window, background };
// Starts a detached worker thread named `name` whose failure goes to log_thread_exception.
void spawn_worker(const std::string& name, std::function<void()> fn, WorkerPriority priority = WorkerPriority::window);
// The same worker, handed to its owner to join: one whose work meets what goes at exit (the
// application's objects, Qt's own) is ended and joined before those go.
std::thread spawn_joinable_worker(const std::string& name, std::function<void()> fn,
                                  WorkerPriority priority = WorkerPriority::window);
// Workers started through spawn_worker that have not yet ended. What a worker was handed
// (a client's transport, a folder) must outlive it; whoever owns that waits for this to reach 0.
int running_worker_count();

// How worker failures reach the main thread: each application object registers its
// run_on_ui_thread here under its own address once it exists, and takes it away when it goes;
// a failure goes to the newest one still registered.
void register_ui_dispatcher(const void* owner, std::function<void(std::function<void()>)> post);
void unregister_ui_dispatcher(const void* owner);

// Installs the process-wide hooks (std::terminate handler and the like) right after the log.
void install_crash_hooks();
// Whether install_crash_hooks has run: a failure before it has no hook to report it.
bool crash_hooks_installed();

// True on the thread that runs the widgets (the one that started the program before any
// application object exists). Only it may show the crash dialog.
bool on_main_thread();

}  // namespace quelvar::app
