#include "app/hub/steam_readiness.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>
#include <utility>
#include <variant>

#include "app/hub/quelvar_app.h"
#include "app/shell/app_log.h"
#include "app/shell/dispatch_queue.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "platform/child_process.h"
#include "platform/registry.h"
#include "platform/test_hooks.h"
#include "platform/url_opener.h"
#include "services/environment/steam.h"

namespace quelvar::app {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view ACTIVE_PROCESS_KEY = "HKCU\\Software\\Valve\\Steam\\ActiveProcess";
constexpr std::string_view STEAM_OPEN_URL = "steam://open/main";
constexpr double WAKE_WAIT_SECONDS = 2.0;
constexpr double POLL_SECONDS = 1.0;

// Seconds after the test time scale; the fixed waits of the wait shrink with it in tests.
double scaled_seconds(double seconds) { return std::max(0.0, seconds) * platform::test_time_scale(); }

void sleep_seconds(double seconds) {
    if (!(seconds > 0.0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// "40" for a whole number of seconds, else the shortest form ("2.5").
std::string seconds_text(double seconds) {
    char text[64];
    if (std::isfinite(seconds) && seconds == std::floor(seconds) && std::fabs(seconds) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", seconds);
    } else {
        std::snprintf(text, sizeof text, "%g", seconds);
    }
    return text;
}

// Why the desktop would not open the address, or nothing when it did.
std::optional<std::string> open_url_failure(const std::string& url) {
    try {
        if (platform::open_url(url)) return std::nullopt;
        return std::string("the desktop did not accept it");
    } catch (...) {
        return logging::exception_text(std::current_exception());
    }
}

}  // namespace

SteamProbe make_steam_probe(const QuelvarApp& app) {
    return SteamProbe{app.game_session.find_pids, platform::registry_file()};
}

namespace steam_readiness {

bool is_process_running(const platform::ProcessFinder& find_pids, std::string_view image_name) {
    try {
        if (values::to_lower(image_name) == environment::STEAM_EXE_NAME)
            return environment::is_steam_running(find_pids);
        return !platform::find_pids(find_pids, image_name).empty();
    } catch (...) {
        log_event("Process check failed for " + std::string(image_name) + ": " +
                  logging::exception_text(std::current_exception()));
        return false;
    }
}

std::string get_steam_exe_path(const SteamProbe& probe) {
    try {
        const auto path = environment::get_steam_executable_path(probe.registry);
        return path ? path->string() : std::string();
    } catch (...) {
        log_event("Steam registry lookup failed: " + logging::exception_text(std::current_exception()));
        return {};
    }
}

bool is_steam_logged_in(const SteamProbe& probe) {
    try {
        const auto value = platform::read_registry_value(ACTIVE_PROCESS_KEY, "ActiveUser", probe.registry);
        if (!value) return false;
        if (const auto* number = std::get_if<std::int64_t>(&*value)) return *number != 0;
        // Stored as text by some tool: only a number names a user.
        const auto parsed = values::parse_int(std::get<std::string>(*value));
        return parsed && *parsed != 0;
    } catch (...) {
        log_event("Steam login state lookup failed: " + logging::exception_text(std::current_exception()));
        return false;
    }
}

bool is_steam_ready(const SteamProbe& probe) {
    return is_process_running(probe.find_pids, environment::STEAM_EXE_NAME) && is_steam_logged_in(probe);
}

bool ensure_steam_ready(const SteamProbe& probe, double timeout, double settle_delay) {
    try {
        const double settle = scaled_seconds(settle_delay);
        // Readiness first: a running, logged-in Steam needs nothing else, whatever the registry
        // says about its executable.
        const bool running = is_process_running(probe.find_pids, environment::STEAM_EXE_NAME);
        const bool logged_in = is_steam_logged_in(probe);
        if (running && logged_in) {
            log_event("Steam is already running and logged in");
            sleep_seconds(settle);
            return true;
        }

        // The executable matters only once Steam has to be started; one that is running but
        // not logged in yet is only woken.
        std::string exe;
        const auto find_exe = [&] {
            exe = get_steam_exe_path(probe);
            std::error_code ec;
            if (exe.empty() || !fs::exists(exe, ec)) {
                log_event("Steam executable not found in registry");
                return false;
            }
            return true;
        };
        if (!running && !find_exe()) return false;

        if (logged_in && !running) log_event("Steam registry reports login, but steam.exe is not running yet");

        log_event("Trying to wake Steam via protocol");
        if (const auto failure = open_url_failure(std::string(STEAM_OPEN_URL))) {
            log_event("Steam protocol launch failed: " + *failure);
        }
        sleep_seconds(scaled_seconds(WAKE_WAIT_SECONDS));

        if (!is_process_running(probe.find_pids, environment::STEAM_EXE_NAME)) {
            if (exe.empty() && !find_exe()) return false;
            log_event("Steam protocol did not start the process, launching steam.exe directly");
            // Started apart from us, as a player's Steam runs: it stays up after we end, and
            // its reaper collects it should it end first.
            const fs::path program(exe);
            auto started = platform::spawn_child(program, {program.string()}, program.parent_path(),
                                                 platform::current_environment(), platform::ChildStanding::apart);
            if (!started) {
                log_event("Direct Steam launch failed: " + started.error);
                return false;
            }
        }

        log_event("Waiting for Steam login state, timeout=" + seconds_text(timeout) + "s");
        const auto start = Clock::now();
        const auto limit = std::chrono::duration<double>(scaled_seconds(timeout));
        while (Clock::now() - start < limit) {
            if (is_steam_ready(probe)) {
                log_event("Steam is ready");
                sleep_seconds(settle);
                return true;
            }
            sleep_seconds(scaled_seconds(POLL_SECONDS));
        }
        log_event("Steam did not become ready within timeout");
        return false;
    } catch (...) {
        // The routine answers, it does not throw: its callers are bare worker threads.
        log_event("Steam readiness check failed: " + logging::exception_text(std::current_exception()));
        return false;
    }
}

}  // namespace steam_readiness

HubHandBack::HubHandBack(QuelvarApp& app, QObject* alive_token)
    : dispatch_(app.threads.ui_dispatch), alive_(alive_token), app_(&app) {}

void HubHandBack::post(std::function<void(QuelvarApp&)> step) const {
    const auto dispatch = dispatch_.lock();
    if (!dispatch) return;
    dispatch->run_on_ui_thread([alive = alive_, app = app_, step = std::move(step)] {
        // The pump stops with the application object, and the token dies with it: either way
        // a late step finds nothing to run on.
        if (!alive) return;
        if (step) step(*app);
    });
}

}  // namespace quelvar::app
