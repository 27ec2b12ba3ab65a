#pragma once
// Where a channel's icon is cached: one "<channel hash>_<cache key>.img" file per channel in the
// icon folder, the older files of a channel to remove once a new one is written, and how many
// icons download at once.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

inline constexpr std::string_view YOUTUBE_AVATAR_CACHE_FOLDER = "youtube_channel_avatars";
inline constexpr std::string_view YOUTUBE_AVATAR_FILE_EXTENSION = ".img";
inline constexpr int DEFAULT_AVATAR_DOWNLOADS = 4;

// 24 lower-case hex digits of SHA-256 over the channel id's UTF-8 bytes.
std::string youtube_channel_hash(std::string_view channel_id);
// The icon file's name for a record that shows its channel's icon and names a channel; nothing
// otherwise.
std::optional<std::string> youtube_avatar_cache_file_name(const ordered_json& record);
// The icon file in `cache_folder`, or nothing as above.
std::optional<std::filesystem::path> youtube_avatar_cache_path(const std::filesystem::path& cache_folder,
                                                               const ordered_json& record);
// The entries of the folder that are older icons of the channel `written_name` belongs to.
std::vector<std::string> stale_youtube_avatar_file_names(std::string_view written_name,
                                                         const std::vector<std::string>& folder_entries);
// Downloads that may run at once: a missing or zero setting allows the default, never below 1.
int youtube_avatar_download_limit(const ordered_json& max_parallel_downloads);

}  // namespace quelvar::competition
