#pragma once
// Where Steam is installed and the game folder's Steam app-id file. The elevation checks live
// in elevation.h, included here for the callers that want both.
#include <filesystem>
#include <optional>
#include <string_view>

#include "config/constants.h"
#include "platform/registry.h"
#include "services/environment/elevation.h"

namespace quelvar::environment {

inline constexpr std::string_view STEAM_APPID_FILE = "steam_appid.txt";

// The path of an existing Steam executable: the registry stand-in's "SteamExe", else its
// "SteamPath" folder (read only when "SteamExe" is there), else the machine-wide "InstallPath"
// keys, else the usual Linux install folders, else the `steam` launcher on PATH. Logs nothing.
std::optional<std::filesystem::path> get_steam_executable_path(
    const std::filesystem::path& registry = platform::registry_file());

// Makes "steam_appid.txt" in the game folder hold exactly `app_id` (trimmed), without a line
// end; a file whose trimmed text already matches is left alone. False, and logged, when the
// folder is missing or the file cannot be written. Never throws.
bool ensure_steam_appid_file(const std::filesystem::path& ac_path,
                             std::string_view app_id = config::ASSETTO_CORSA_STEAM_APP_ID);

}  // namespace quelvar::environment
