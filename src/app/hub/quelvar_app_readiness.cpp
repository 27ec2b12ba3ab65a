// Steam and the shader patch before a race: the running checks, Steam's login, the readiness
// wait of the workers and the start-up check.
#include <exception>
#include <filesystem>
#include <thread>
#include <tuple>
#include <utility>

#include "app/hub/quelvar_app.h"
#include "app/hub/steam_readiness.h"
#include "app/shell/crash_guard.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "services/environment/elevation.h"
#include "services/environment/steam.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

bool QuelvarApp::is_process_running(std::string_view image_name) const {
    return steam_readiness::is_process_running(game_session.find_pids, image_name);
}

platform::Environment QuelvarApp::build_ac_process_env() const {
    auto environment = platform::current_environment();
    platform::set_environment_entry(environment, "SteamAppId", config::ASSETTO_CORSA_STEAM_APP_ID);
    platform::set_environment_entry(environment, "SteamGameId", config::ASSETTO_CORSA_STEAM_APP_ID);
    return environment;
}

bool QuelvarApp::is_csp_installed() const { return get_csp_status().installed; }

bool QuelvarApp::ensure_non_steam_requirements(bool show_messages) {
    const session::CspStatus status = get_csp_status();
    if (!status.installed) {
        if (show_messages) ui::showerror(tr("msgbox_error_title"), tr("msgbox_csp_missing"));
        return false;
    }
    if (status.is_outdated) {
        if (show_messages) {
            ui::showerror(tr("msgbox_error_title"), tr("msgbox_csp_outdated", {{"version", status.display_version()}}));
        }
        return false;
    }
    return true;
}

std::string QuelvarApp::get_steam_exe_path() const {
    return steam_readiness::get_steam_exe_path(make_steam_probe(*this));
}

bool QuelvarApp::is_steam_logged_in() const { return steam_readiness::is_steam_logged_in(make_steam_probe(*this)); }

bool QuelvarApp::is_steam_ready() const { return steam_readiness::is_steam_ready(make_steam_probe(*this)); }

bool QuelvarApp::ensure_steam_ready(double timeout, double settle_delay) const {
    return steam_readiness::ensure_steam_ready(make_steam_probe(*this), timeout, settle_delay);
}

namespace {

// What the start-up check's worker works on, copied on the UI thread.
struct StartupSteamCheck {
    SteamProbe probe;
    std::filesystem::path ac_path;
    HubHandBack back;
};

void run_startup_steam_check(const StartupSteamCheck& check) {
    bool is_ready = false;
    try {
        std::ignore = environment::ensure_steam_appid_file(check.ac_path, config::ASSETTO_CORSA_STEAM_APP_ID);
        is_ready = steam_readiness::ensure_steam_ready(check.probe);
        auto log = logging::logger();
        if (environment::check_cm_uac_mismatch(std::nullopt, check.probe.find_pids)) {
            log->warn(
                "[CM UAC] Content Manager is running elevated at startup. Assetto Corsa launch will require UAC "
                "resolution.");
        }
        if (environment::check_steam_uac_mismatch(check.probe.find_pids)) {
            log->warn(
                "[STEAM UAC] UAC Mismatch detected at startup (type=steam). Assetto Corsa launch will require UAC "
                "resolution.");
        }
    } catch (const std::exception& error) {
        logging::logger()->error(std::string("Startup Steam check failed: ") + error.what());
    }
    // Answered whatever happened above, so that the check is not left marked as running.
    check.back.post([is_ready](QuelvarApp& app) { app.finish_startup_steam_check(is_ready); });
}

}  // namespace

void QuelvarApp::ensure_startup_runtime_ready() {
    if (!launch.startup_runtime_check_enabled) return;
    // Without the patch no race can start; Steam is left alone until a launch.
    if (!ensure_non_steam_requirements(true)) return;
    if (launch.startup_steam_check_in_progress) return;
    launch.startup_steam_check_in_progress = true;
    StartupSteamCheck check{make_steam_probe(*this), cfg().AC_PATH, HubHandBack(*this, timer_context_.data())};
    if (!start_launch_worker([check = std::move(check)] { run_startup_steam_check(check); })) {
        // No worker, no answer to wait for: a later launch checks Steam on its own.
        launch.startup_steam_check_in_progress = false;
    }
}

void QuelvarApp::_run_startup_steam_check() {
    run_startup_steam_check({make_steam_probe(*this), cfg().AC_PATH, HubHandBack(*this, timer_context_.data())});
}

void QuelvarApp::finish_startup_steam_check(bool /*is_ready*/) {
    // A Steam that is not ready at start-up is only logged; the launch checks again.
    launch.startup_steam_check_in_progress = false;
}

bool QuelvarApp::check_cm_uac_mismatch() const {
    return environment::check_cm_uac_mismatch(std::nullopt, game_session.find_pids);
}

bool QuelvarApp::check_steam_uac_mismatch() const {
    return environment::check_steam_uac_mismatch(game_session.find_pids);
}

bool QuelvarApp::start_launch_worker(std::function<void()> body) {
    try {
        if (game_session.start_worker) {
            game_session.start_worker(std::move(body));
        } else {
            spawn_worker("QuelvarLaunchWorker", std::move(body));
        }
        return true;
    } catch (const std::exception& error) {
        log_event(std::string("Launch worker could not be started: ") + error.what());
    } catch (...) {
        log_event("Launch worker could not be started");
    }
    return false;
}

}  // namespace quelvar::app
