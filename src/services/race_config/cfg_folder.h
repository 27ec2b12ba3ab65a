#pragma once
// Where the game keeps its user configuration: the "cfg" folder of "Assetto Corsa" in the
// user's documents (race.ini, video.ini, the extension's settings). The single place that looks
// for it; it keeps no state, a caller that remembers a folder passes it in. Never throws for a
// missing, empty or unusable path.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quelvar::race_config {

// The user's documents folder: $XDG_DOCUMENTS_DIR when set and not empty, else nothing (the
// home-folder bases still apply).
std::optional<std::filesystem::path> get_documents_folder();

// The configuration folder a path designates ("cfg" itself, an "Assetto Corsa" folder, or a
// documents folder), when its race.ini exists.
std::optional<std::filesystem::path> normalize_assetto_corsa_cfg_dir(const std::string& path);
// A folder the user chose: only an "Assetto Corsa" folder whose cfg holds race.ini.
std::optional<std::filesystem::path> normalize_manual_assetto_corsa_dir(const std::string& selected_path);
// Every existing candidate folder, in the order they are tried, each once. `game_folder` (the
// game's install folder, ".../steamapps/common/assettocorsa") adds the documents folder of the
// game's Proton prefix in that library, when it exists.
std::vector<std::filesystem::path> get_assetto_corsa_cfg_candidates(const std::optional<std::string>& saved_cfg_dir = {},
                                                                    const std::filesystem::path& game_folder = {});
// The candidate whose race.ini was written last; on equal times the path that sorts last.
std::optional<std::filesystem::path> find_assetto_corsa_cfg_dir(const std::optional<std::string>& saved_cfg_dir = {},
                                                               const std::filesystem::path& game_folder = {});

}  // namespace quelvar::race_config
