/*
 * Works out how to launch an executable and returns the program, argv and environment without
 * starting anything. A file without the Windows signature is passed through as it is. For the
 * rest, the game folder leads to a library, the library to its compatdata prefix, and an
 * environment variable or that prefix to a Proton script. On this second way the first step that
 * fails ends the work, with its reason in the error text.
 */
#include "platform/game_command.h"

#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "core/atomic_file.h"
#include "core/regular_file.h"
#include "core/values.h"

namespace quelvar::platform {

namespace fs = std::filesystem;

namespace {

// config_info is a few hundred bytes; anything far larger is not Steam's.
constexpr std::uintmax_t MAX_CONFIG_INFO_BYTES = 1024 * 1024;

// A file that cannot be opened or holds fewer than two bytes counts as not Windows, so it takes
// the direct way and build_game_command reports no error for it.
bool is_windows_program(const fs::path& exe) {
    const files::OpenedFile opened = files::open_regular_file(exe);
    if (!opened) return false;
    char head[2] = {};
    const ssize_t got = ::read(opened.fd.get(), head, sizeof head);
    return got == 2 && head[0] == 'M' && head[1] == 'Z';
}

struct Library {
    fs::path root;
    fs::path steamapps;  // as spelled on disk: older installs say "SteamApps"
};

// Judges by the names alone, without touching the disk. In "/games/steamapps/common/Title/" the
// trailing slash leaves an empty file name, so one level is dropped first; the root is then
// "/games".
std::optional<Library> library_holding(const fs::path& folder) {
    fs::path game = folder;
    if (game.filename().empty()) game = game.parent_path();
    const fs::path common = game.parent_path();
    const fs::path steamapps = common.parent_path();
    // The parent of "/" is "/" itself, so equal neighbours mean the path is too short to hold all
    // three levels.
    if (game.filename().empty() || common == game || steamapps == common) return std::nullopt;
    if (values::to_lower(common.filename().string()) != "common") return std::nullopt;
    if (values::to_lower(steamapps.filename().string()) != "steamapps") return std::nullopt;
    return Library{steamapps.parent_path(), steamapps};
}

// The game folder as given first; a link into a library counts by where it leads.
std::optional<Library> find_library(const fs::path& game_folder) {
    std::error_code ec;
    // Normalising folds ".." as text and follows no link, so the library keeps the spelling the
    // caller gave.
    const fs::path given = fs::absolute(game_folder, ec).lexically_normal();
    if (!ec) {
        if (auto library = library_holding(given)) return library;
    }
    const fs::path resolved = fs::weakly_canonical(game_folder, ec);
    if (!ec) return library_holding(resolved);
    return std::nullopt;
}

bool is_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// One of the two is filled: a path with an empty error, or an error with an empty path.
struct ProtonScript {
    fs::path path;
    std::string error;
};

// A script named in the environment wins outright: if it is no file, that is an error and
// config_info is not tried. An empty value counts as unset.
ProtonScript find_proton_script(const Environment& environment, const fs::path& compat_data) {
    if (const auto chosen = environment_value(environment, PROTON_SCRIPT_ENV); chosen && !chosen->empty()) {
        if (!is_file(*chosen)) {
            std::string error(PROTON_SCRIPT_ENV);
            error.append(" names ").append(*chosen).append(", which is no file");
            return {{}, error};
        }
        return {*chosen, {}};
    }
    const fs::path config_info = compat_data / "config_info";
    const auto read = files::read_regular_file(config_info, MAX_CONFIG_INFO_BYTES);
    if (!read.bytes) return {{}, "cannot read " + config_info.string() + ": " + read.error};
    const auto folder = proton_folder_from_config_info(*read.bytes);
    if (!folder) return {{}, config_info.string() + " names no Proton folder"};
    const fs::path script = *folder / "proton";
    if (!is_file(script)) return {{}, script.string() + " does not exist"};
    return {script, {}};
}

fs::path steam_install(const Environment& environment, const fs::path& library_root) {
    const auto home = environment_value(environment, "HOME");
    if (home && !home->empty()) {
        std::error_code ec;
        // canonical fails when the link is missing or leads nowhere, and the library root is used
        // instead.
        const fs::path linked = fs::canonical(fs::path(*home) / ".steam" / "steam", ec);
        if (!ec && fs::is_directory(linked, ec)) return linked;
    }
    return library_root;
}

}  // namespace

std::optional<fs::path> proton_folder_from_config_info(std::string_view text) {
    constexpr std::string_view marker = "/files/";
    bool first = true;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // The first line is the Proton version.
        if (std::exchange(first, false)) continue;
        if (!line.starts_with('/')) continue;
        // What follows the marker lies inside Proton ("share/fonts/", "lib/wine/"); the folder
        // above may itself hold a "files" folder, so the last marker is Proton's own.
        const auto at = line.rfind(marker);
        // In "/data/files/Proton/files/lib/wine/" the last marker starts at 18, which gives
        // "/data/files/Proton". A marker at 0 would leave an empty folder, so such a line is
        // passed over.
        if (at == std::string_view::npos || at == 0) continue;
        return fs::path(std::string(line.substr(0, at)));
    }
    return std::nullopt;
}

GameCommand build_game_command(const fs::path& exe, const fs::path& game_folder, Environment environment) {
    GameCommand command;
    if (!is_windows_program(exe)) {
        command.program = exe;
        command.argv = {exe.string()};
        command.environment = std::move(environment);
        return command;
    }
    const auto library = find_library(game_folder);
    if (!library) {
        command.error = "no Steam library found for " + game_folder.string() +
                        " (the game folder is not in steamapps/common of a library)";
        return command;
    }
    // Built on the on-disk spelling: where the folder is called "SteamApps", root / "steamapps"
    // would be a different path.
    const fs::path compat_data = library->steamapps / "compatdata" / std::string(GAME_STEAM_APP_ID);
    const auto proton = find_proton_script(environment, compat_data);
    if (!proton.error.empty()) {
        command.error = "no Proton found for " + exe.string() + ": " + proton.error;
        return command;
    }
    command.program = proton.path;
    command.argv = {proton.path.string(), "run", exe.string()};
    set_environment_entry(environment, "STEAM_COMPAT_DATA_PATH", compat_data.string());
    // steam_install reads HOME from this same block, so the block may move into the command only
    // after this call.
    set_environment_entry(environment, "STEAM_COMPAT_CLIENT_INSTALL_PATH",
                          steam_install(environment, library->root).string());
    command.environment = std::move(environment);
    return command;
}

}  // namespace quelvar::platform
