#include "services/environment/steam.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <variant>

#include <unistd.h>

#include "core/atomic_file.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "platform/game_fs.h"

namespace quelvar::environment {

namespace fs = std::filesystem;

namespace {

// steam_appid.txt holds a few digits; a file far larger is not one to compare.
constexpr std::uintmax_t MAX_STEAM_APPID_BYTES = 64 * 1024;
constexpr std::string_view STEAM_USER_KEY = "HKCU\\Software\\Valve\\Steam";
constexpr std::string_view STEAM_MACHINE_KEYS[] = {"HKLM\\SOFTWARE\\Valve\\Steam",
                                                   "HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam"};

// Nothing when the value is missing or no text.
std::optional<std::string> registry_text(std::string_view key, std::string_view name, const fs::path& registry) {
    const auto value = platform::read_registry_value(key, name, registry);
    if (!value) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&*value)) return *text;
    return std::nullopt;
}

// Steam writes its paths the Windows way; a Windows path is only meaningful here once its
// separators are ours.
fs::path normalised(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return fs::path(text).lexically_normal();
}

}  // namespace

std::optional<fs::path> get_steam_executable_path(const fs::path& registry) {
    // Without "SteamExe" the user key is not trusted for "SteamPath" either.
    if (const auto exe = registry_text(STEAM_USER_KEY, "SteamExe", registry)) {
        if (!exe->empty() && platform::is_regular_file(normalised(*exe))) return normalised(*exe);
        if (const auto folder = registry_text(STEAM_USER_KEY, "SteamPath", registry); folder && !folder->empty()) {
            const auto candidate = (normalised(*folder) / STEAM_EXE_NAME).lexically_normal();
            if (platform::is_regular_file(candidate)) return candidate;
        }
    }
    for (const auto key : STEAM_MACHINE_KEYS) {
        if (const auto folder = registry_text(key, "InstallPath", registry); folder && !folder->empty()) {
            const auto candidate = (normalised(*folder) / STEAM_EXE_NAME).lexically_normal();
            if (platform::is_regular_file(candidate)) return candidate;
        }
    }
    // The fixed fallbacks are Steam's own folders on Linux. A "steam.exe" there is what a
    // Windows Steam under Wine would leave (and what the tests' fake Steam is); a native install
    // has only the `steam` launcher script on PATH, which takes the same "-shutdown" request.
    if (const char* home = std::getenv("HOME"); home && *home) {
        for (const auto* folder : {".steam/steam", ".local/share/Steam"}) {
            const auto candidate = fs::path(home) / folder / STEAM_EXE_NAME;
            if (platform::is_regular_file(candidate)) return candidate;
        }
    }
    if (const char* path = std::getenv("PATH"); path && *path) {
        std::string_view rest(path);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto entry = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
            if (entry.empty()) continue;
            const auto candidate = fs::path(entry) / "steam";
            if (platform::is_regular_file(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return std::nullopt;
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
            const files::ReadOutcome text = files::read_regular_file(*existing, MAX_STEAM_APPID_BYTES);
            if (text.bytes && values::is_valid_utf8(*text.bytes) && values::trim(*text.bytes) == target) return true;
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

}  // namespace quelvar::environment
