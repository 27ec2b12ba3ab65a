// Steam and the shader patch before a race: the running checks, Steam's login, the readiness
// wait of the workers and the start-up check.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

bool QuelvarApp::is_process_running(std::string_view image_name) const {
    return !platform::find_pids(game_session.find_pids, image_name).empty();
}
platform::Environment QuelvarApp::build_ac_process_env() const { return platform::current_environment(); }
bool QuelvarApp::is_csp_installed() const { return false; }
bool QuelvarApp::ensure_non_steam_requirements(bool) { return true; }
std::string QuelvarApp::get_steam_exe_path() const { return {}; }
bool QuelvarApp::is_steam_logged_in() const { return false; }
bool QuelvarApp::is_steam_ready() const { return false; }
bool QuelvarApp::ensure_steam_ready(double, double) const { return false; }
void QuelvarApp::ensure_startup_runtime_ready() {}
void QuelvarApp::_run_startup_steam_check() {}
void QuelvarApp::finish_startup_steam_check(bool) {}
bool QuelvarApp::check_cm_uac_mismatch() const { return false; }
bool QuelvarApp::check_steam_uac_mismatch() const { return false; }
bool QuelvarApp::start_launch_worker(std::function<void()>) { return false; }

}  // namespace quelvar::app
