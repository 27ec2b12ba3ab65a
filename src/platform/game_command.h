#pragma once
// How the game is started on this system: the one place that decides between running the
// executable itself and running it through Proton, which a Windows build of the game needs.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process.h"

namespace quelvar::platform {

// The Steam app id whose Proton prefix the game runs in.
inline constexpr std::string_view GAME_STEAM_APP_ID = "244210";
// A player whose Proton lives somewhere Steam does not record names its "proton" script here.
inline constexpr std::string_view PROTON_SCRIPT_ENV = "QUELVAR_PROTON";

struct [[nodiscard]] GameCommand {
    std::filesystem::path program;
    std::vector<std::string> argv;  // argv[0] included
    Environment environment;
    std::string error;  // why the game cannot be started; empty when the command is complete
    explicit operator bool() const { return error.empty(); }
};

// The command that starts `exe` from `game_folder` with `environment` (the block the game is
// to get, which also supplies PROTON_SCRIPT_ENV and HOME to this decision).
// A Windows program (its file begins with "MZ") runs through Proton: program = the proton
// script, argv {script, "run", exe}, STEAM_COMPAT_DATA_PATH = <library>/steamapps/compatdata/
// 244210 and STEAM_COMPAT_CLIENT_INSTALL_PATH = the Steam install (~/.steam/steam resolved,
// else the library). The library is the folder holding steamapps/common/<game folder>. Any
// other file is started directly: program = exe, argv {exe}, environment unchanged.
GameCommand build_game_command(const std::filesystem::path& exe, const std::filesystem::path& game_folder,
                               Environment environment);

// The Proton folder named by the text of a prefix's "config_info": the Proton version on the
// first line, then paths inside that Proton's "files" folder; the part before "/files/" of the
// first such path. Nothing when no line names one. Line ends may be LF or CR LF.
std::optional<std::filesystem::path> proton_folder_from_config_info(std::string_view text);

}  // namespace quelvar::platform
