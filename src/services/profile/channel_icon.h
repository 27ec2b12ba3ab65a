#pragma once
// The channel icon as the profile's avatar: which competition record supplies it, whether it
// can be offered, and which record switches the profile to it once. Plain functions over the
// normalised profile and the competition's records; the icon cache is asked through a callback.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::profile {

using nlohmann::ordered_json;

// Hashed into every channel-icon cache key; a new value retires every cached icon.
inline constexpr std::string_view YOUTUBE_AVATAR_CACHE_VERSION = "medium-v1";

// A record's field as trimmed text; empty for a missing, null, false, zero or empty value and
// for anything that is not a record.
std::string record_text(const ordered_json& record, std::string_view key);

// At least one of the icon address, the server's icon key and its storage path is set.
bool record_carries_youtube_avatar(const ordered_json& record);
// The review status reads "accepted" (blanks and letter case aside).
bool is_accepted_record(const ordered_json& record);

// A record that shows its channel's icon: its avatar source is "youtube_icon", it names a
// channel and it carries an icon.
bool should_use_competition_record_youtube_avatar(const ordered_json& record);

// 24 hex digits of SHA-256 over the cache version, ":" and the channel id (else the server's
// icon key, else the icon address); empty for a non-record or when all three are empty.
std::string youtube_avatar_cache_key(const ordered_json& record);

// Whether an icon file is cached for a record.
using CachedIconLookup = std::function<bool(const ordered_json& record)>;

// The record that supplies the icon of `profile` (already normalised), always a new record;
// nothing unless the profile shows the icon and names a channel. `public_records` is the
// leaderboard view (a non-list reads as empty), `submission` the tracked submission (null or
// empty when none).
std::optional<ordered_json> profile_youtube_avatar_record(const ordered_json& profile,
                                                          const ordered_json& public_records,
                                                          const ordered_json& submission,
                                                          const CachedIconLookup& has_cached_icon);

// Whether the icon may be offered to the player of `profile` (already normalised).
bool youtube_icon_avatar_available(const ordered_json& profile, const ordered_json& public_records,
                                   const ordered_json& submission, const CachedIconLookup& has_cached_icon);

// The position in `records` of the record that switches `profile` (already normalised) to the
// icon: the first accepted record of the player's channel carrying an icon. Nothing once the
// profile was switched before, without a channel, or without such a record.
std::optional<std::size_t> auto_select_youtube_icon_record(const ordered_json& profile, const ordered_json& records);

}  // namespace quelvar::profile
