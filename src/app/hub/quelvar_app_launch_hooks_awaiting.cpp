// What the launch road asks of the modes that are not built yet (the knockout, high stakes and the
// academy), standing in until their work items replace them. Each body is marked "awaiting" and listed in AWAITING.md.
#include <string>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/values.h"

namespace quelvar::app {

namespace {

// The open round of the current layer's record, or null.
const ordered_json& open_round(const ordered_json& layer) {
    static const ordered_json none;
    if (!layer.is_object()) return none;
    const auto found = layer.find("active_round");
    return found != layer.end() && found->is_object() ? *found : none;
}

}  // namespace

// ---------------------------------------------------------------- knockout

void QuelvarApp::start_knockout_race() {
    // awaiting modes/knockout: nothing is started; the knockout has no starter yet
    log_event("Knockout launch is not available in this build");
}

bool QuelvarApp::is_knockout_round_active() const {
    // awaiting modes/knockout: the current layer's record holds an open round
    return !open_round(get_knockout_progress_for_layer().first).is_null();
}

void QuelvarApp::mark_knockout_round_started() {
    // awaiting modes/knockout: nothing; no knockout round is opened before its starter exists
}

void QuelvarApp::clear_knockout_active_round(bool /*keep_race_package*/) {
    // awaiting modes/knockout: nothing; no knockout round is opened before its starter exists
}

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
