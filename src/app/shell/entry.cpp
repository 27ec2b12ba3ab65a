#include "app/shell/entry.h"

#include <cstdio>
#include <mutex>

#include "app/shell/crash_guard.h"
#include "app/shell/crash_report.h"
#include "app/shell/entry_handover.h"
#include "app/shell/entry_instance.h"
#include "app/shell/startup.h"
#include "config/config.h"
#include "config/localization.h"
#include "ui/foundation/fonts.h"
#include "platform/system_locale.h"
#include "services/session/preflight.h"

namespace quelvar::app {
namespace {

std::mutex g_arguments_mutex;
std::vector<std::string> g_arguments;

}  // namespace

void remember_process_arguments(std::vector<std::string> args) {
    std::lock_guard lock(g_arguments_mutex);
    g_arguments = std::move(args);
}

std::vector<std::string> process_arguments() {
    std::lock_guard lock(g_arguments_mutex);
    return g_arguments;
}

int run_entry(std::vector<std::string> args, const MainFunction& main_fn) {
    // The Windows user-model identity has no counterpart here: the desktop file name that
    // groups our windows is the window bootstrap's.
    if (const auto wait_pid = consume_wait_for_pid(args); wait_pid && *wait_pid != 0) {
        // A release build always waits the full time; the switch is for the tests.
        const auto wait = QUELVAR_TEST_HOOKS ? handover_wait_timeout(platform::process_env(HANDOVER_WAIT_ENV))
                                             : HANDOVER_WAIT_TIMEOUT;
        wait_for_process_exit(*wait_pid, wait);
    }
    remember_process_arguments(args);

    StartupContext context;
    try {
        context = install_configuration();
    } catch (...) {
        // Nothing is set up to report it yet: the console is all there is.
        std::fprintf(stderr, "Quelvar cannot start: %s", describe_crash(std::current_exception()).traceback.c_str());
        return 1;
    }

    // Held while the program runs; the kernel lets go of it however the process ends.
    const InstanceGuard guard = ensure_single_instance(*context.config);
    if (guard.another_instance_running) {
        show_duplicate_instance_box(duplicate_instance_message(context.config));
        return 0;
    }
    // The window waits on its texts: they are read while the steps before them run. So is the
    // crash repair's look at the running programs, which a turned-away instance never needs.
    config::LocalizationFile::read_ahead(context.config->get_localization_path());
    session::scan_preflight_processes_ahead();

    try {
        if (run_module_setup(args, context) == SetupOutcome::finished) return 0;
        // Read while the application object is made; the window's fonts are registered once it is.
        // Not before: the module setup writes the environment, and fontconfig reads it on that
        // thread; a write that grows the environment while another thread reads it can crash.
        ui::begin_reading_font_configuration();
        return main_fn(args);
    } catch (...) {
        if (crash_hooks_installed()) {
            log_unhandled_exception(std::current_exception());
        } else {
            std::fprintf(stderr, "Quelvar cannot start: %s",
                         describe_crash(std::current_exception()).traceback.c_str());
        }
        return 1;
    }
}

}  // namespace quelvar::app
