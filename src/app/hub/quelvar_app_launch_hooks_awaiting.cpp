// What the launch road asks of the academy, standing in until its work item replaces it. Each
// body is marked "awaiting" and listed in AWAITING.md.
#include <string>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/values.h"

namespace quelvar::app {

// ---------------------------------------------------------------- academy

ordered_json QuelvarApp::get_current_academy_lesson() const {
    // awaiting modes/academy: no lesson; the catalogue is empty
    return nullptr;
}

void QuelvarApp::launch_current_academy_race(const ordered_json& /*lesson*/) {
    // awaiting modes/academy: nothing is started; the academy has no starter yet
    log_academy_event("Fixed lesson launch is not available in this build");
}

void QuelvarApp::start_current_academy_lesson() {
    // awaiting modes/academy: nothing is started; the academy has no starter yet
    log_academy_event("Lesson start is not available in this build");
}

bool QuelvarApp::start_academy_process() {
    // awaiting modes/academy: nothing is started
    return false;
}

void QuelvarApp::log_academy_event(std::string_view text) { log_event("Academy: " + std::string(text)); }

void QuelvarApp::check_for_academy_session_end(bool /*from_kernel_exit*/) {
    // awaiting modes/academy: the session ends at once; no lesson is graded
    if (!academy.academy_launch_active) return;
    launch.ac_process.reset();
    if (launch.crash_monitor) launch.crash_monitor->cleanup_handle();
    academy.academy_launch_active = false;
    academy.active_academy_session = ordered_json::object();
    update_interstitial_visibility();
    deactivate_lua_runtime_session();
    restore_weather_snapshot();
    restore_conflicting_ai_mods();
    bring_to_front(true);
    log_academy_event("Academy launch session finished");
}

}  // namespace quelvar::app
