#pragma once
// The one-time set-up of the application unit, after the single-instance guard and before the
// window bootstrap: the log, the crash hooks, the debugging switches, and the game's Steam app
// id declared to our environment and to the game folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"

namespace quelvar::app {

// Debugging switches: whole arguments, exact spelling, in packaged builds too.
inline constexpr std::string_view DEBUG_CRASH_MAIN_SWITCH = "--debug-crash-main";
inline constexpr std::string_view DEBUG_CRASH_MESSAGEBOX = "--debug-crash-messagebox";
inline constexpr std::string_view DEBUG_FILL_LOG_SWITCH = "--debug-fill-log";

inline constexpr std::string_view DEBUG_CRASH_MAIN_MESSAGE = "Test Main Thread Crash";
inline constexpr int DEBUG_FILL_LOG_LINES = 5000;

struct StartupContext {
    const config::Config* config = nullptr;
    std::filesystem::path home;  // where the log goes when the logs folder cannot be made
};

// Builds the configuration from the running process and installs it for the whole process.
// Nothing is logged yet: the configuration keeps its warnings for the set-up to log.
StartupContext install_configuration();

enum class [[nodiscard]] SetupOutcome{
    run_main,  // go on to the window bootstrap
    finished,  // a debugging switch did its work; end with status 0
};

// The set-up, in order: the log; the crash hooks; --debug-crash-main / --debug-crash-messagebox
// throw std::runtime_error("Test Main Thread Crash") for the entry's hook to report;
// --debug-fill-log writes its lines and finishes; SteamAppId and SteamGameId; steam_appid.txt.
SetupOutcome run_module_setup(const std::vector<std::string>& args, const StartupContext& context);

// "DEBUG FILL LOG LINE <i>: " and 500 letters "A": 5000 of them pass the log's rotation size.
std::string debug_fill_log_line(int index);

// Sets SteamAppId and SteamGameId to the game's app id in our environment, replacing what we
// inherited; every process we start from now on inherits them.
void declare_steam_app_id();

}  // namespace quelvar::app
