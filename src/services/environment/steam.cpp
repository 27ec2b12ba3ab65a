#include "services/environment/steam.h"

#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "core/atomic_file.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "platform/elevation.h"
#include "platform/game_fs.h"

namespace quelvar::environment {

namespace {

// The log keeps the integrity levels users and earlier logs know: High for a process with
// administrator rights, Medium for one without.
constexpr std::string_view LEVEL_HIGH = "3000";
constexpr std::string_view LEVEL_MEDIUM = "2000";

// True at the first listed process that is elevated or cannot be read, after its warning.
bool is_any_pid_elevated(const std::vector<std::int64_t>& pids, std::string_view label, std::string_view own_level) {
    auto log = logging::logger();
    const std::string name(label);
    for (const auto pid : pids) {
        const auto elevated = platform::is_process_elevated(pid);
        if (!elevated) {
            log->warn("[" + name + " UAC] Cannot read " + name + " token for PID " + std::to_string(pid) +
                      " (likely elevated). Mismatch detected.");
            return true;
        }
        if (*elevated) {
            log->warn("[" + name + " UAC] " + name + " (PID " + std::to_string(pid) + ") is elevated (IL=0x" +
                      std::string(LEVEL_HIGH) + ") while Quelvar is standard (IL=0x" + std::string(own_level) +
                      "). Mismatch detected.");
            return true;
        }
    }
    return false;
}

}  // namespace

bool is_steam_running(const platform::ProcessFinder& find_pids) {
    return !platform::find_pids(find_pids, STEAM_EXE_NAME).empty();
}

bool ensure_steam_appid_file(const std::filesystem::path& ac_path, std::string_view app_id) {
    auto log = logging::logger();
    try {
        if (ac_path.empty() || !platform::is_directory(ac_path)) {
            log->debug("[STEAM SERVICE] Cannot ensure steam_appid.txt: invalid AC_PATH '" + ac_path.string() + "'");
            return false;
        }
        const std::string target = values::trim(app_id);
        // Written on Windows it may be "Steam_AppID.txt": that is the same file there.
        const auto existing = platform::find_child(ac_path, STEAM_APPID_FILE);
        const auto path = existing ? *existing : ac_path / STEAM_APPID_FILE;
        if (existing && platform::is_regular_file(*existing)) {
            std::ifstream in(*existing, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            if (in && values::is_valid_utf8(text.str()) && values::trim(text.str()) == target) return true;
        }
        const auto written = files::write_file_atomic(path, target);
        if (!written) {
            log->warn("[STEAM SERVICE] Failed to write steam_appid.txt: " + written.error);
            return false;
        }
        log->info("[STEAM SERVICE] Ensured steam_appid.txt in " + ac_path.string() + " with AppID " + target);
        return true;
    } catch (const std::exception& error) {
        log->warn("[STEAM SERVICE] Failed to write steam_appid.txt: " + std::string(error.what()));
        return false;
    }
}

bool check_cm_uac_mismatch(const std::vector<std::int64_t>& cm_pids, const platform::ProcessFinder& find_pids) {
    if (platform::is_current_process_elevated()) {
        logging::logger()->debug("[CM UAC] Quelvar is elevated (IL=0x" + std::string(LEVEL_HIGH) + "), no mismatch");
        return false;
    }
    const auto pids = cm_pids.empty() ? platform::find_pids(find_pids, CM_EXE_NAME) : cm_pids;
    return is_any_pid_elevated(pids, "Content Manager", LEVEL_MEDIUM);
}

}  // namespace quelvar::environment
