/*
 * Keeps the player's profile record in one normal form, moves it between disk and memory, and
 * carries nickname and channel changes onward. Loading, saving, the leaderboard fields and channel
 * changes all pass through normalize_local_profile, so a rule changed there takes effect in each
 * of them. Names go through progress::effective_player_name whether they are stored, entered or
 * compared, which lets them be matched by plain equality. For a nickname change, build
 * ReplaceableNames from the old nickname and channel title first, then hand it to the functions
 * that rename the records.
 */
#include "services/profile/local_profile.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <system_error>

#include <QString>
#include <QTimeZone>

#include "config/constants.h"
#include "core/atomic_file.h"
#include "core/json_file.h"
#include "core/json_ordered.h"
#include "core/json_parse.h"
#include "core/values.h"
#include "services/progress/career.h"
#include "services/progress/storage.h"

namespace quelvar::profile {

namespace {

constexpr std::string_view kLocalAvatar = "local_avatar";
constexpr std::string_view kYoutubeIcon = "youtube_icon";

// Texts are stored as texts; a number typed into the file by hand reads as its digits, and
// anything else (null, a truth value, a list, a map) as nothing.
std::string text_of(const ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return values::to_text(value);
    return {};
}

// Returns a copy, or null for a non-record and a missing key alike; text_of then turns that null
// into an empty text.
ordered_json value_at(const ordered_json& record, std::string_view key) {
    if (!record.is_object()) return nullptr;
    const auto it = record.find(key);
    return it == record.end() ? ordered_json(nullptr) : *it;
}

std::string first_avatar_id(const std::vector<std::string>& available) {
    if (available.empty()) return std::string(config::DEFAULT_AVATAR_ID);
    // Takes the smallest id by text order, so the result does not depend on the caller's sorting.
    // Text order puts "avatar_10" before "avatar_2"; ids need leading zeros to sort by number.
    return *std::min_element(available.begin(), available.end());
}

// gmtime_r fills the local struct instead of a shared one, so calls from several threads do not
// disturb each other. The parts are in UTC, which is why the fixed "+00:00" is correct. Fractions
// of a second are dropped.
std::string utc_iso_seconds(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &parts);
    return std::string(buffer) + "+00:00";
}

bool something_at(const fs::path& path) {
    std::error_code error;
    // The link itself is examined, not its target, so a dangling link still counts as something at
    // the path.
    return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

// The JSON type keeps insertion order, so the order here is the order in the file.
ordered_json get_default_local_profile() {
    return ordered_json{{"profile_version", 1},
                        {"local_nickname", std::string(config::DEFAULT_PLAYER_NAME)},
                        {"avatar_id", std::string(config::DEFAULT_AVATAR_ID)},
                        {"leaderboard_avatar_source", std::string(kLocalAvatar)},
                        {"youtube_icon_auto_selected_once", false},
                        {"youtube_channel_id", ""},
                        {"youtube_channel_title", ""},
                        {"overlay_setup_completed", false},
                        {"public_insignia_by_channel", ordered_json::object()}};
}

// Matching ignores case and outer blanks, so " YouTube_Icon " is accepted. The result is one of
// two fixed words, and callers may compare it directly.
std::string normalize_leaderboard_avatar_source(const ordered_json& value) {
    if (!values::is_truthy(value)) return std::string(kLocalAvatar);
    const std::string source =
        values::trim_lower(value.is_string() ? value.get<std::string>() : values::to_text(value));
    return source == kYoutubeIcon ? std::string(kYoutubeIcon) : std::string(kLocalAvatar);
}

std::string normalize_local_nickname(const ordered_json& value) {
    std::string name = normalize_name_for_comparison(value);
    return name.empty() ? std::string(config::DEFAULT_PLAYER_NAME) : name;
}

// Starts from the defaults and lays the stored members over them, so each known key exists before
// the lines below read it. Every known field is then brought to its type or reset, while unknown
// keys pass through untouched.
ordered_json normalize_local_profile(const ordered_json& stored, const std::vector<std::string>& available_avatar_ids) {
    ordered_json profile = get_default_local_profile();
    values::overlay_members(profile, stored);

    profile["local_nickname"] = normalize_local_nickname(profile["local_nickname"]);
    const std::string avatar = values::trim(text_of(profile["avatar_id"]));
    const bool shipped =
        std::find(available_avatar_ids.begin(), available_avatar_ids.end(), avatar) != available_avatar_ids.end();
    // An avatar that is no longer shipped is replaced by the first shipped one. With an empty list
    // nothing matches, and the default avatar is used.
    profile["avatar_id"] = shipped ? avatar : first_avatar_id(available_avatar_ids);
    profile["leaderboard_avatar_source"] = normalize_leaderboard_avatar_source(profile["leaderboard_avatar_source"]);
    profile["youtube_icon_auto_selected_once"] = values::is_truthy(profile["youtube_icon_auto_selected_once"]);
    profile["youtube_channel_id"] = values::trim(text_of(profile["youtube_channel_id"]));
    profile["youtube_channel_title"] = values::trim(text_of(profile["youtube_channel_title"]));
    profile["overlay_setup_completed"] = values::is_truthy(profile["overlay_setup_completed"]);
    // Reset on each pass: whatever the file or the caller holds under this key is dropped, so it
    // cannot be used to keep data between runs.
    profile["public_insignia_by_channel"] = ordered_json::object();
    // Overwrites a stored version too, so the number cannot show which version a file had before
    // it was normalised.
    profile["profile_version"] = 1;
    return profile;
}

std::string get_local_nickname(const ordered_json& profile) {
    return normalize_local_nickname(value_at(profile, "local_nickname"));
}

std::string get_local_profile_channel_title(const ordered_json& profile) {
    return values::trim(text_of(value_at(profile, "youtube_channel_title")));
}

ordered_json get_public_leaderboard_avatar_metadata(const ordered_json& profile, const ordered_json& fallback,
                                                    const std::vector<std::string>& available_avatar_ids,
                                                    std::chrono::system_clock::time_point now) {
    // An empty object counts as not given. The choice is between whole records: a profile with
    // only "avatar_id" gets an empty channel id from the defaults, not the channel of `fallback`.
    const bool given = profile.is_object() && !profile.empty();
    const ordered_json normalized = normalize_local_profile(given ? profile : fallback, available_avatar_ids);
    return ordered_json{
        {"youtube_channel_id", normalized["youtube_channel_id"]},
        {"youtube_channel_title", normalized["youtube_channel_title"]},
        {"public_avatar_id", normalized["avatar_id"]},
        {"public_avatar_source", normalize_leaderboard_avatar_source(normalized["leaderboard_avatar_source"])},
        {"youtube_channel_thumbnail_url", ""},
        {"avatar_updated_at", utc_iso_seconds(now)}};
}

std::optional<QDateTime> parse_iso_datetime(const ordered_json& value) {
    std::string text = values::trim(text_of(value));
    if (text.empty()) return std::nullopt;
    // Rewriting a final Z as an offset sends both letter cases through the same numeric form.
    // back() needs a non-empty text, which the check above ensures.
    if (text.back() == 'Z' || text.back() == 'z') text = text.substr(0, text.size() - 1) + "+00:00";
    QDateTime parsed = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    // Qt marks a text without an offset as local time. Rebuilding it from the same date and clock
    // time relabels it without shifting: 12:00 stays 12:00 UTC. A conversion would move it by the
    // machine's own offset.
    if (parsed.timeSpec() == Qt::LocalTime) parsed = QDateTime(parsed.date(), parsed.time(), QTimeZone::utc());
    return parsed;
}

// ---------------------------------------------------------------- the file

ordered_json load_local_profile(const fs::path& path, const FirstLaunchDriverName& first_launch_driver_name,
                                const std::vector<std::string>& available_avatar_ids, const LogLine& log) {
    static const std::string kLoadFailed = "Failed to load local profile, using defaults: ";
    ordered_json stored;
    // A file we could not look at, or could not move out of the way, may still hold the player's
    // profile: it is never written over.
    bool may_write = true;
    // Looks at the path again after the move instead of relying on a result. If something is still
    // there, the defaults must not replace it.
    const auto set_aside = [&] {
        progress::quarantine_progress_file(path, log);
        if (something_at(path)) may_write = false;
    };

    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    // A missing file may be reported through the error code as well; that one is the normal first
    // launch. With another error the state of the file is unknown, so it is neither read nor
    // written over.
    if (error && error != std::errc::no_such_file_or_directory) {
        log(kLoadFailed + "cannot open " + path.string() + ": " + error.message());
        // `status` describes the link itself, so a dangling link is handled as an existing file
        // and does not trigger the first-launch lookup.
        may_write = false;
    } else if (fs::exists(status)) {
        const files::ReadOutcome read = files::read_regular_file(path, config::MAX_LOCAL_PROFILE_BYTES);
        // A failed read says nothing about the content, so the file stays in place and is not
        // moved aside as a damaged one is.
        if (!read.bytes) {
            log(kLoadFailed + read.error);
            may_write = false;
        } else {
            // A byte-order mark or Windows line ends from a hand edit are no reason to drop a profile.
            values::JsonParse parsed = values::parse_json_text_reporting(*read.bytes, values::Bom::Allow);
            if (!parsed.value) {
                log(kLoadFailed + parsed.error);
                set_aside();
            } else if (!parsed.value->is_object()) {
                log(kLoadFailed + path.string() + " does not hold a JSON object");
                set_aside();
            } else {
                stored = std::move(*parsed.value);
            }
        }
    } else if (first_launch_driver_name) {
        try {
            const std::string driver_name = first_launch_driver_name();
            // The default name is not taken over, since normalising supplies it anyway. A longer
            // driver name is cut to the nickname limit by the same step.
            if (!driver_name.empty() && driver_name != config::DEFAULT_PLAYER_NAME)
                stored = ordered_json{{"local_nickname", driver_name}};
        } catch (const std::exception& failure) {
            log(std::string("Failed to read player profile from race.ini on first launch: ") + failure.what());
        }
    }

    ordered_json profile = normalize_local_profile(stored, available_avatar_ids);
    if (may_write) {
        // The error is dropped because a directory that could not be made shows up as a failed
        // write below, which is logged.
        std::error_code ignored;
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);
        // The profile a returning player starts with is the one on disk: it stays as it is.
        if (const auto written =
                files::write_json_atomic(path, profile, 2, config::MAX_LOCAL_PROFILE_BYTES, files::SameBytes::keep);
            !written)
            log("Failed to persist local profile defaults: " + written.error);
    }
    return profile;
}

bool save_local_profile(const fs::path& path, ordered_json& profile,
                        const std::vector<std::string>& available_avatar_ids, const LogLine& log) {
    // The caller's record is replaced before the write, so it holds the normalised form even when
    // this returns false.
    profile = normalize_local_profile(profile, available_avatar_ids);
    std::error_code ignored;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);
    const auto written = files::write_json_atomic(path, profile, 2, config::MAX_LOCAL_PROFILE_BYTES);
    if (!written) log("Failed to save local profile: " + written.error);
    return written.ok;
}

// ---------------------------------------------------------------- nickname and channel

std::string normalize_player_name(std::string_view text) {
    std::string name(text);
    std::replace(name.begin(), name.end(), '\r', ' ');
    std::replace(name.begin(), name.end(), '\n', ' ');
    return values::truncate_code_points(name, config::MAX_NICKNAME_LENGTH);
}

// Shares its rule with validate_nickname_entry, so a name that was just entered and the same name
// read from a record compare equal.
std::string normalize_name_for_comparison(const ordered_json& value) {
    return progress::effective_player_name(text_of(value));
}

std::optional<std::string> validate_nickname_entry(std::string_view text) {
    std::string name = progress::effective_player_name(text);
    if (name.empty()) return std::nullopt;
    return name;
}

ReplaceableNames::ReplaceableNames(const ordered_json& previous_nickname, const ordered_json& previous_channel_title) {
    // Loops over pointers because a braced list of the values would copy both JSON values.
    for (const ordered_json* value : {&previous_nickname, &previous_channel_title}) {
        std::string name = normalize_name_for_comparison(*value);
        // Empty names are left out because should_replace_name tests for emptiness itself. The
        // list may hold none, one or two names, and the same name twice does no harm.
        if (!name.empty()) names_.push_back(std::move(name));
    }
}

// With "Ann" and "Ann Racing" as the old names, a record named "Ann Racing" is renamed, while
// "Bob" and "ann" stay.
bool ReplaceableNames::should_replace_name(const ordered_json& name) const {
    const std::string normalized = normalize_name_for_comparison(name);
    return normalized.empty() || std::find(names_.begin(), names_.end(), normalized) != names_.end();
}

ordered_json renamed_finished_status(const ordered_json& status, const ReplaceableNames& replaceable,
                                     const std::string& new_nickname) {
    // A missing name reads as null and so as empty, which makes it replaceable: a summary without
    // a name gains one.
    if (!status.is_object() || !replaceable.should_replace_name(value_at(status, "name"))) return status;
    ordered_json renamed = status;
    renamed["name"] = new_nickname;
    return renamed;
}

// Works on a copy of each record and stores it back at the end. A preset with no entry starts from
// an empty record, so afterwards each known preset has one that carries a name. Keys outside the
// preset list are not touched.
void sync_nickname_in_preset_records(ordered_json& preset_progress, const ReplaceableNames& replaceable,
                                     const std::string& new_nickname,
                                     const std::function<ordered_json(const ordered_json&)>& normalize_record) {
    if (!preset_progress.is_object()) preset_progress = ordered_json::object();
    for (const std::string_view preset_id : config::PRESET_IDS) {
        const std::string key(preset_id);
        // The contains test matters: operator[] on a non-const object would insert a null for a
        // missing key.
        const ordered_json stored = preset_progress.contains(key) ? preset_progress[key] : ordered_json::object();
        // Normalising comes before the name test, so the comparison sees the form that is stored.
        // Without a callback the stored record is used as it is.
        ordered_json record = normalize_record ? normalize_record(stored) : stored;
        if (!record.is_object()) record = ordered_json::object();
        if (replaceable.should_replace_name(value_at(record, "name"))) record["name"] = new_nickname;
        // Only an existing summary is rewritten; none is made up for a preset that has no finished
        // tournament.
        if (record.contains("last_finished_status"))
            record["last_finished_status"] =
                renamed_finished_status(record["last_finished_status"], replaceable, new_nickname);
        preset_progress[key] = std::move(record);
    }
}

std::optional<ordered_json> profile_with_channel(const ordered_json& profile, const ordered_json& channel_id,
                                                 const ordered_json& channel_title,
                                                 const std::vector<std::string>& available_avatar_ids) {
    // The comparison is made against the normalised profile, so a stored id that differs only by
    // outer blanks is no change. A profile that needs only other repairs also gives nothing; when
    // a record is returned, it includes those repairs.
    ordered_json updated = normalize_local_profile(profile, available_avatar_ids);
    const std::string id = values::trim(text_of(channel_id));
    const std::string title = values::trim(text_of(channel_title));
    bool changed = false;
    if (updated["youtube_channel_id"] != id) {
        updated["youtube_channel_id"] = id;
        changed = true;
    }
    // Tested apart from the id, so a channel that was merely retitled is still noticed. Empty
    // arguments clear the stored channel, which counts as a change if one was set.
    if (updated["youtube_channel_title"] != title) {
        updated["youtube_channel_title"] = title;
        changed = true;
    }
    if (!changed) return std::nullopt;
    return updated;
}

}  // namespace quelvar::profile
