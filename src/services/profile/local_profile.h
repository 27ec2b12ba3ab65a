#pragma once
// The player's identity on this machine: the profile record, its defaults and normalisation,
// its file "local_profile.json", the avatar fields sent with competition records, and the
// nickname and channel rules that keep the tournament records in line with the profile.
// Plain functions: callers pass paths, the avatar list and a log; nothing here holds state,
// touches a window or throws for what it finds on disk.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDateTime>
#include <nlohmann/json.hpp>

namespace quelvar::profile {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using LogLine = std::function<void(const std::string&)>;

// A new record holding the nine keys with their defaults, in the order they are written.
ordered_json get_default_local_profile();

// "youtube_icon" or "local_avatar"; anything else (empty, missing, another word) is "local_avatar".
std::string normalize_leaderboard_avatar_source(const ordered_json& value);

// A stored nickname as the profile keeps it: line breaks turned into blanks, cut to 30
// characters, trimmed; an empty result (or a missing or null value) is "Player 1".
std::string normalize_local_nickname(const ordered_json& value);

// A complete record built from the defaults and `stored` (ignored unless it is an object);
// keys the record does not know survive after its own keys. `available_avatar_ids` is the
// sorted list of shipped avatars; an empty list stands for one holding only "avatar_01".
ordered_json normalize_local_profile(const ordered_json& stored, const std::vector<std::string>& available_avatar_ids);

// The nickname and channel title of a profile as readers take them (normalised; never changes it).
std::string get_local_nickname(const ordered_json& profile);
std::string get_local_profile_channel_title(const ordered_json& profile);

// The six avatar fields of a competition record, from `profile` when it is a non-empty object,
// else from `fallback` (the application's current profile). `now` is the moment of the call.
ordered_json get_public_leaderboard_avatar_metadata(
    const ordered_json& profile, const ordered_json& fallback, const std::vector<std::string>& available_avatar_ids,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// An ISO 8601 date, or date and time with an optional offset ("Z" is UTC); a value without an
// offset is taken as UTC, one with an offset keeps it. Nothing for empty or unreadable text.
std::optional<QDateTime> parse_iso_datetime(const ordered_json& value);

// ---------------------------------------------------------------- the file

// The driver name of the game's own player entry, asked on a first launch only; may throw.
using FirstLaunchDriverName = std::function<std::string()>;

// Reads the profile file (or, when there is none, takes the game's driver name as the first
// nickname), normalises it and writes the result back atomically. A file that cannot be parsed,
// or does not hold a JSON object, is moved aside to "<file>.invalid" before the defaults are
// written; when it cannot be moved aside, or cannot be read at all, it is left untouched and
// the defaults are used in memory only. Every failure is one log line.
ordered_json load_local_profile(const fs::path& path, const FirstLaunchDriverName& first_launch_driver_name,
                                const std::vector<std::string>& available_avatar_ids, const LogLine& log);

// Normalises `profile` in place and writes it atomically; a failed write is logged and the
// record stays in memory. Whether the file was written.
bool save_local_profile(const fs::path& path, ordered_json& profile,
                        const std::vector<std::string>& available_avatar_ids, const LogLine& log);

// ---------------------------------------------------------------- nickname and channel

// A nickname as an entry keeps it while the player types: every CR and LF turned into a blank,
// cut to its first 30 characters. Not trimmed: blanks at either end go only when it is stored.
std::string normalize_player_name(std::string_view text);

// A name as it is compared with the profile's: line breaks turned into blanks, cut to 30
// characters, trimmed. Empty stays empty.
std::string normalize_name_for_comparison(const ordered_json& value);

// What a nickname entry may store: the text normalised as above; nothing when that is empty.
std::optional<std::string> validate_nickname_entry(std::string_view text);

// The names that count as the profile's own during one nickname change: the previous nickname
// and the previous channel title, normalised, the empty ones left out.
class ReplaceableNames {
public:
    ReplaceableNames(const ordered_json& previous_nickname, const ordered_json& previous_channel_title);
    // True when `name`, normalised, is empty or one of the profile's own names (case-sensitive).
    bool should_replace_name(const ordered_json& name) const;

private:
    std::vector<std::string> names_;
};

// Carries a nickname change into the three solo preset records of `preset_progress` (an object
// from preset id to record; the "_coop_" records are left alone). Each record is normalised by
// `normalize_record`; its `name` and its `last_finished_status`'s `name` take `new_nickname`
// when they are empty or one of the profile's previous names; every record is stored back.
void sync_nickname_in_preset_records(ordered_json& preset_progress, const ReplaceableNames& replaceable,
                                     const std::string& new_nickname,
                                     const std::function<ordered_json(const ordered_json&)>& normalize_record);

// A finished-tournament summary with the new nickname when its name is replaceable; a value
// that is not an object, or whose name the player chose, comes back unchanged.
ordered_json renamed_finished_status(const ordered_json& status, const ReplaceableNames& replaceable,
                                     const std::string& new_nickname);

// The profile with the competition channel's id and title (trimmed; null counts as empty), or
// nothing when both already stand in its normalised form.
std::optional<ordered_json> profile_with_channel(const ordered_json& profile, const ordered_json& channel_id,
                                                 const ordered_json& channel_title,
                                                 const std::vector<std::string>& available_avatar_ids);

}  // namespace quelvar::profile
