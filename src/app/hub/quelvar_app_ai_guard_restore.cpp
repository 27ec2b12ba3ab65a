// The application's side of the AI-mod guard: the restore every end of a session calls, and
// its registration for the end of the process.
#include <cstdlib>
#include <exception>
#include <mutex>
#include <tuple>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/log/logger.h"
#include "services/ai_guard/isolation.h"

namespace quelvar::app {

namespace {

// What the exit restore works on, fixed when it is registered. Never destroyed, since the
// handler runs while static objects are being torn down.
struct ExitRestore {
    std::filesystem::path ac_path;
    ai_guard::GuardContext context;
};
ExitRestore* g_exit_restore = nullptr;

void restore_at_exit() {
    if (!g_exit_restore) return;
    try {
        std::ignore =
            ai_guard::restore_conflicting_ai_mods(g_exit_restore->ac_path, std::nullopt, g_exit_restore->context);
    } catch (const std::exception& error) {
        logging::logger()->error(std::string("[AI MOD ISOLATOR ERROR] Restore at exit failed: ") + error.what());
    } catch (...) {
        logging::logger()->error("[AI MOD ISOLATOR ERROR] Restore at exit failed");
    }
}

}  // namespace

std::vector<std::string> QuelvarApp::restore_conflicting_ai_mods() {
    // Every end of a race and the close of the window come through here: a failure is logged
    // and must not stop whatever else that path puts back.
    try {
        std::optional<std::string> cfg_dir;
        if (const auto found = find_assetto_corsa_cfg_dir(false)) cfg_dir = found->string();
        return ai_guard::restore_conflicting_ai_mods(cfg().AC_PATH, cfg_dir, ai_guard::guard_context(cfg()));
    } catch (const std::exception& error) {
        log_event(std::string("[AI MOD ISOLATOR] Failed to restore AI mods: ") + error.what());
    } catch (...) {
        log_event("[AI MOD ISOLATOR] Failed to restore AI mods: unknown error");
    }
    return {};
}

void QuelvarApp::register_ai_guard_exit_restore() {
    static std::once_flag once;
    std::call_once(once, [this] {
        g_exit_restore = new ExitRestore{cfg().AC_PATH, ai_guard::guard_context(cfg())};
        // The logger exists before the handler is registered, so it outlives the handler.
        logging::logger();
        std::atexit(restore_at_exit);
    });
}

}  // namespace quelvar::app
