#pragma once
// What a leaderboard row shows of its channel: the channels' avatar profiles merged into the
// rows, and the shipped avatar a row stands for.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// The avatar fields a channel profile lends to its rows, in the order they are merged.
inline constexpr std::string_view CHANNEL_AVATAR_FIELDS[] = {"public_avatar_id",
                                                             "public_avatar_source",
                                                             "youtube_channel_thumbnail_url",
                                                             "youtube_avatar_storage_path",
                                                             "youtube_avatar_cache_key",
                                                             "youtube_avatar_cached_at",
                                                             "youtube_avatar_content_type",
                                                             "avatar_updated_at"};

// Channel id (trimmed) -> a copy of that channel's profile row; the last row of a channel wins.
ordered_json normalize_competition_channel_profile_rows(const ordered_json& rows);
// New records, one per input record: each set avatar field of the channel's profile replaces
// the record's; nothing else of the profile reaches the record.
ordered_json merge_competition_channel_profiles_into_records(const ordered_json& records,
                                                             const ordered_json& profiles_by_channel);

// The row's shipped avatar: its "public_avatar_id", else "avatar_id", when that is one of
// `available_ids`; else the player's own on the pending row, else the default avatar.
std::string get_competition_record_avatar_id(const ordered_json& record, const std::vector<std::string>& available_ids,
                                             std::string_view profile_avatar_id);

}  // namespace quelvar::competition
