/*
 * Derives the cache file name of a channel's icon from a record, finds the older icon files it
 * replaces, and bounds parallel downloads. The channel hash leads every name, so files of one
 * channel can be recognised by prefix alone, without the channel id. Nothing here touches the
 * disk: callers pass in the folder's entries and do the writing and removing.
 */
#include "services/competition/channel_avatar_files.h"

#include <algorithm>

#include "core/values.h"
#include "services/profile/channel_icon.h"
#include "services/profile/local_profile.h"
#include "services/progress/crypto.h"

namespace quelvar::competition {
namespace channel_avatar_files {

// Counted in hex digits, so the name carries the first 12 of the digest's 32 bytes.
constexpr std::size_t kHashLength = 24;

bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace channel_avatar_files

std::string youtube_channel_hash(std::string_view channel_id) {
    const progress::Digest digest = progress::sha256(channel_id);
    return progress::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()))
        .substr(0, channel_avatar_files::kHashLength);
}

// The cache key is part of the name, so a new key gives a new file, and the old one is left for
// `stale_youtube_avatar_file_names` to find.
std::optional<std::string> youtube_avatar_cache_file_name(const ordered_json& record) {
    if (!record.is_object()) return std::nullopt;
    if (profile::normalize_leaderboard_avatar_source(values::member(record, "public_avatar_source")) !=
        "youtube_icon") {
        return std::nullopt;
    }
    const std::string channel = profile::record_text(record, "youtube_channel_id");
    const std::string key = profile::youtube_avatar_cache_key(record);
    if (channel.empty() || key.empty()) return std::nullopt;
    return youtube_channel_hash(channel) + "_" + key + std::string(YOUTUBE_AVATAR_FILE_EXTENSION);
}

std::optional<std::filesystem::path> youtube_avatar_cache_path(const std::filesystem::path& cache_folder,
                                                               const ordered_json& record) {
    const std::optional<std::string> name = youtube_avatar_cache_file_name(record);
    if (!name) return std::nullopt;
    return cache_folder / *name;
}

// With "ab_1.img" written, the entries "ab_1.img", "ab_2.img", "cd_1.img" and "ab_3.tmp" yield
// only "ab_2.img". The hash is hex, so the first "_" always ends it, whatever the key contains.
std::vector<std::string> stale_youtube_avatar_file_names(std::string_view written_name,
                                                         const std::vector<std::string>& folder_entries) {
    std::vector<std::string> stale;
    if (written_name.empty()) return stale;
    const std::string prefix = std::string(written_name.substr(0, written_name.find('_'))) + "_";
    for (const std::string& entry : folder_entries) {
        if (entry != written_name && entry.starts_with(prefix) &&
            channel_avatar_files::ends_with(entry, YOUTUBE_AVATAR_FILE_EXTENSION)) {
            stale.push_back(entry);
        }
    }
    return stale;
}

int youtube_avatar_download_limit(const ordered_json& max_parallel_downloads) {
    const std::int64_t setting = values::to_int(max_parallel_downloads).value_or(0);
    // Tested before the clamp, which would turn 0 into 1 instead of the default 4. Below zero, -3
    // becomes 1; at the top, 5000 becomes 1024.
    if (setting == 0) return DEFAULT_AVATAR_DOWNLOADS;
    return static_cast<int>(std::clamp<std::int64_t>(setting, 1, 1024));
}

}  // namespace quelvar::competition
