#pragma once
// The 3D model files of a track layout and the starting-grid markers found in them: track
// validation asks which model files a layout has and where its grid slots stand.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::whitelist {

// Files larger than this are searched for markers only when their name marks them as likely
// holders of the grid; those above the second limit never are.
inline constexpr std::uintmax_t kMaxOrdinaryModelBytes = 15ull * 1024 * 1024;
inline constexpr std::uintmax_t kMaxPriorityModelBytes = 100ull * 1024 * 1024;

struct ModelFileList {
    std::vector<std::filesystem::path> paths;  // existing files, in search order
    std::optional<std::string> error;          // the track folder could not be listed
};

struct GridPosition {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct GridPositions {
    std::map<int, GridPosition> positions;  // slot number -> position in metres
    std::optional<std::string> error;       // from building the model file list
};

// The search rank of one models-list entry: 0 for names that usually hold the grid markers,
// 1 for scenery-support files, 2 for the rest.
int kn5_priority(std::string_view fname);

// The model files of `layout_id` (empty for a track's single root layout) in `track_dir`,
// in the order they are to be searched. Entries of the models list that are absolute or
// leave the track folder are dropped.
[[nodiscard]] ModelFileList _get_track_kn5_files(const std::filesystem::path& track_dir, const std::string& layout_id);

// Positions of the markers "AC_START_0" .. "AC_START_<max_slots - 1>" in the layout's model
// files; the first file in search order that holds a usable marker supplies its slot.
[[nodiscard]] GridPositions _get_starting_grid_positions(const std::filesystem::path& track_dir,
                                                         const std::string& layout_id, int max_slots);

}  // namespace quelvar::whitelist
