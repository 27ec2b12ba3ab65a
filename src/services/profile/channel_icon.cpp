/*
 * Decides which record lends the channel icon to the player's avatar, whether that icon can be
 * offered, and which record turns it on. The first two decisions walk one chain: the profile, the
 * competition's rows, the tracked submission, and last the icon cache callback; the automatic
 * switch reads only the profile and the records it is given. Text tests go through record_text,
 * which folds missing, falsy and blank values into an empty text, so the rules need to test only
 * for emptiness. The inputs are not changed: the answers are copies, a flag or an index for the
 * caller to act on.
 */
#include "services/profile/channel_icon.h"

#include "config/constants.h"
#include "core/values.h"
#include "services/profile/local_profile.h"
#include "services/progress/crypto.h"

namespace quelvar::profile {

namespace {

// Each hex digit holds 4 bits, so 24 digits keep 96 of the digest's 256 bits. Another length gives
// other keys, and icons filed under the old ones are no longer found.
constexpr std::size_t CACHE_KEY_LENGTH = 24;

// The icon fields a tracked submission lends to the profile's record, in the order they are copied.
constexpr std::string_view SUBMISSION_ICON_FIELDS[] = {"youtube_channel_thumbnail_url", "youtube_avatar_storage_path",
                                                       "youtube_avatar_cache_key",      "youtube_avatar_cached_at",
                                                       "youtube_avatar_content_type",   "avatar_updated_at"};

std::string profile_avatar_id(const ordered_json& profile) {
    const std::string id = record_text(profile, "avatar_id");
    return id.empty() ? std::string(config::DEFAULT_AVATAR_ID) : id;
}

// A non-record and a missing key both come back as null, which the callers read as "not set". The
// value is a copy, so it does not depend on the profile's lifetime.
ordered_json profile_value(const ordered_json& profile, std::string_view key) {
    if (!profile.is_object()) return nullptr;
    const auto found = profile.find(key);
    return found == profile.end() ? ordered_json() : *found;
}

// Returns a reference to the argument itself or to one shared empty record, so list entries are
// not copied. The argument must outlive the result; do not pass a temporary.
const ordered_json& entry_or_empty(const ordered_json& entry) {
    static const ordered_json empty = ordered_json::object();
    return entry.is_object() ? entry : empty;
}

}  // namespace

// The truth test runs before the conversion, so a stored false or 0 gives an empty text and not
// "false" or "0".
std::string record_text(const ordered_json& record, std::string_view key) {
    if (!record.is_object()) return {};
    const auto found = record.find(key);
    if (found == record.end() || !values::is_truthy(*found)) return {};
    return values::trim(values::to_text(*found));
}

bool record_carries_youtube_avatar(const ordered_json& record) {
    return !record_text(record, "youtube_channel_thumbnail_url").empty() ||
           !record_text(record, "youtube_avatar_cache_key").empty() ||
           !record_text(record, "youtube_avatar_storage_path").empty();
}

bool is_accepted_record(const ordered_json& record) {
    return values::to_lower(record_text(record, "status")) == "accepted";
}

bool should_use_competition_record_youtube_avatar(const ordered_json& record) {
    if (!record.is_object()) return false;
    // The const operator[] of the JSON library requires the key to exist, hence the contains test
    // first. Null then normalises to "local_avatar", so a record without a source does not show
    // the icon.
    const ordered_json source = record.contains("public_avatar_source") ? record["public_avatar_source"] : nullptr;
    return normalize_leaderboard_avatar_source(source) == "youtube_icon" &&
           !record_text(record, "youtube_channel_id").empty() && record_carries_youtube_avatar(record);
}

// The channel id comes first so that the key stays the same when the icon's address changes. For
// channel "UC1" the hashed text is "medium-v1:UC1"; the other two fields count only for a record
// that names no channel.
std::string youtube_avatar_cache_key(const ordered_json& record) {
    if (!record.is_object()) return {};
    std::string identity = record_text(record, "youtube_channel_id");
    if (identity.empty()) identity = record_text(record, "youtube_avatar_cache_key");
    if (identity.empty()) identity = record_text(record, "youtube_channel_thumbnail_url");
    if (identity.empty()) return {};
    const progress::Digest digest = progress::sha256(std::string(YOUTUBE_AVATAR_CACHE_VERSION) + ":" + identity);
    const std::string hex =
        progress::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    return hex.substr(0, CACHE_KEY_LENGTH);
}

// Tries the public row, then the accepted submission, then the cache, and returns the first that
// yields an icon. The avatar id and source come from the profile in each case.
std::optional<ordered_json> profile_youtube_avatar_record(const ordered_json& profile,
                                                          const ordered_json& public_records,
                                                          const ordered_json& submission,
                                                          const CachedIconLookup& has_cached_icon) {
    const ordered_json source = profile_value(profile, "leaderboard_avatar_source");
    if (normalize_leaderboard_avatar_source(source) != "youtube_icon") return std::nullopt;
    const std::string channel = record_text(profile, "youtube_channel_id");
    if (channel.empty()) return std::nullopt;
    const std::string avatar_id = profile_avatar_id(profile);

    ordered_json base = {{"youtube_channel_id", channel},
                         {"youtube_channel_title", record_text(profile, "youtube_channel_title")},
                         {"public_avatar_id", avatar_id},
                         {"public_avatar_source", "youtube_icon"}};

    if (public_records.is_array()) {
        for (const ordered_json& entry : public_records) {
            const ordered_json& record = entry_or_empty(entry);
            if (record_text(record, "youtube_channel_id") != channel) continue;
            // Only the channel's first row is looked at: it is the one the leaderboard shows.
            ordered_json copy = record;
            // The row's own avatar choice is overwritten before the test, because the profile's
            // current choice decides. Only the presence of an icon can still make the test fail,
            // and the search then moves on to the submission.
            copy["public_avatar_id"] = avatar_id;
            copy["public_avatar_source"] = "youtube_icon";
            if (should_use_competition_record_youtube_avatar(copy)) return copy;
            break;
        }
    }

    const ordered_json& tracked = entry_or_empty(submission);
    if (record_text(tracked, "youtube_channel_id") == channel && is_accepted_record(tracked)) {
        for (const std::string_view field : SUBMISSION_ICON_FIELDS) {
            const std::string text = record_text(tracked, field);
            // The trimmed text serves only as the test; the stored value is copied as it is. Empty
            // fields are skipped, so base holds no blank icon entries.
            if (!text.empty()) base[std::string(field)] = tracked[std::string(field)];
        }
        // Base already has the channel and the source, so this passes only if an address, key or
        // storage path was copied. A submission with just "avatar_updated_at" falls through to the
        // cache.
        if (should_use_competition_record_youtube_avatar(base)) return base;
    }

    // Calling an empty std::function throws, so a missing callback counts as "not cached".
    if (has_cached_icon && has_cached_icon(base)) return base;
    return std::nullopt;
}

bool youtube_icon_avatar_available(const ordered_json& profile, const ordered_json& public_records,
                                   const ordered_json& submission, const CachedIconLookup& has_cached_icon) {
    const std::string channel = record_text(profile, "youtube_channel_id");
    if (channel.empty()) return false;
    const ordered_json source = profile_value(profile, "leaderboard_avatar_source");
    // A profile that already shows the icon keeps the offer without a look at the records, even if
    // none of them carries an icon now.
    if (normalize_leaderboard_avatar_source(source) == "youtube_icon") return true;

    if (public_records.is_array()) {
        for (const ordered_json& entry : public_records) {
            const ordered_json& record = entry_or_empty(entry);
            if (record_text(record, "youtube_channel_id") != channel) continue;
            // Unlike profile_youtube_avatar_record, this tests the row with its own avatar source
            // and goes on to the channel's later rows when one fails.
            if (should_use_competition_record_youtube_avatar(record)) return true;
        }
    }

    const ordered_json& tracked = entry_or_empty(submission);
    if (record_text(tracked, "youtube_channel_id") == channel && is_accepted_record(tracked) &&
        !record_text(tracked, "youtube_channel_thumbnail_url").empty()) {
        return true;
    }

    // The channel id alone is enough for youtube_avatar_cache_key, so the probe needs no icon
    // fields.
    const ordered_json probe = {{"youtube_channel_id", channel}, {"public_avatar_source", "youtube_icon"}};
    return has_cached_icon && has_cached_icon(probe);
}

// Only reads the "selected once" flag; the caller has to set and save it, or the same record is
// chosen again on the next call.
std::optional<std::size_t> auto_select_youtube_icon_record(const ordered_json& profile, const ordered_json& records) {
    if (values::is_truthy(profile_value(profile, "youtube_icon_auto_selected_once"))) return std::nullopt;
    const std::string channel = record_text(profile, "youtube_channel_id");
    if (channel.empty() || !records.is_array()) return std::nullopt;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const ordered_json& record = entry_or_empty(records[index]);
        if (record_text(record, "youtube_channel_id") != channel) continue;
        if (!is_accepted_record(record)) continue;
        if (!record_carries_youtube_avatar(record)) continue;
        // The index counts skipped entries too: for a null, another channel's row and then a
        // match, the answer is 2.
        return index;
    }
    return std::nullopt;
}

}  // namespace quelvar::profile
