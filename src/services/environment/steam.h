#pragma once
// The least of the game environment checks a launch needs: whether Steam runs, the game
// folder's Steam app-id file, and whether Content Manager runs with rights we do not have.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "config/constants.h"
#include "platform/process_list.h"

namespace quelvar::environment {

inline constexpr std::string_view STEAM_EXE_NAME = "steam.exe";
inline constexpr std::string_view CM_EXE_NAME = "Content Manager.exe";
inline constexpr std::string_view STEAM_APPID_FILE = "steam_appid.txt";

// True when at least one "steam.exe" process runs.
bool is_steam_running(const platform::ProcessFinder& find_pids = {});

// Makes "steam_appid.txt" in the game folder hold exactly `app_id` (trimmed), without a line
// end; a file whose trimmed text already matches is left alone. False, and logged, when the
// folder is missing or the file cannot be written. Never throws.
bool ensure_steam_appid_file(const std::filesystem::path& ac_path,
                             std::string_view app_id = config::ASSETTO_CORSA_STEAM_APP_ID);

// True when one of `cm_pids` (empty: the running "Content Manager.exe" processes) runs with
// administrator rights, or its rights cannot be read, while this program runs without them: we
// could not close it then. Always false while we are elevated ourselves.
bool check_cm_uac_mismatch(const std::vector<std::int64_t>& cm_pids, const platform::ProcessFinder& find_pids = {});

}  // namespace quelvar::environment
