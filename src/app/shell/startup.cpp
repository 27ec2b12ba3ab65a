/*
 * Builds and installs the process-wide configuration, then runs the start-up steps that depend on
 * it. install_configuration comes first, since run_module_setup works through the pointer it
 * returns. Logging is set up ahead of the other steps so that they can report, and the debugging
 * switches act before the Steam steps, which a crash or fill run therefore skips.
 */
#include "app/shell/startup.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "app/shell/crash_guard.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "services/environment/steam.h"

namespace quelvar::app {

StartupContext install_configuration() {
    const auto inputs = config::ConfigInputs::from_process();
    config::install(std::make_shared<const config::Config>(config::Config::build(inputs)));
    // The context holds a plain pointer, which does not by itself keep the configuration alive.
    return {&config::current(), inputs.home};
}

namespace {

// A switch counts only as a whole argument after the program's own path.
bool switch_given(const std::vector<std::string>& args, std::string_view name) {
    // The size test also protects begin() + 1, which is not valid on an empty vector.
    return args.size() > 1 && std::find(args.begin() + 1, args.end(), name) != args.end();
}

}  // namespace

std::string debug_fill_log_line(int index) {
    return "DEBUG FILL LOG LINE " + std::to_string(index) + ": " + std::string(500, 'A');
}

void declare_steam_app_id() {
    // setenv needs a terminated string, hence the std::string copy.
    const std::string id(config::ASSETTO_CORSA_STEAM_APP_ID);
    ::setenv("SteamAppId", id.c_str(), 1);
    ::setenv("SteamGameId", id.c_str(), 1);
}

SetupOutcome run_module_setup(const std::vector<std::string>& args, const StartupContext& context) {
    const config::Config& cfg = *context.config;
    // The path callback refers to `cfg` instead of copying it, so the configuration must outlive
    // any call of it.
    logging::setup_logging(quelvar::config::VERSION, cfg.IS_FROZEN_BUILD,
                           {[&cfg] { return cfg.get_logs_path(config::LOG_FILE); }, context.home / config::LOG_FILE});
    auto log = logging::logger();
    for (const auto& warning : cfg.startup_warnings) log->warn(warning);

    // The worker hook needs nothing installed: every worker starts through spawn_worker.
    install_crash_hooks();

    // The crash switches win over the fill switch: with both, no fill line is written.
    if (switch_given(args, DEBUG_CRASH_MAIN_SWITCH) || switch_given(args, DEBUG_CRASH_MESSAGEBOX)) {
        throw std::runtime_error(std::string(DEBUG_CRASH_MAIN_MESSAGE));
    }
    if (switch_given(args, DEBUG_FILL_LOG_SWITCH)) {
        // At 523 to 526 characters a line, the 5000 lines come to about 2.6 million characters.
        for (int i = 0; i < DEBUG_FILL_LOG_LINES; ++i) log->info(debug_fill_log_line(i));
        return SetupOutcome::finished;
    }

    declare_steam_app_id();
    environment::ensure_steam_appid_file(cfg.AC_PATH, config::ASSETTO_CORSA_STEAM_APP_ID);

    log->info("Game folder: " + cfg.AC_PATH.string());
    log->info("Overlay folder: " + cfg.MOD_DIR.string());
    log->info("User data folder: " + cfg.APPDATA_DIR.string());
    return SetupOutcome::run_main;
}

}  // namespace quelvar::app
