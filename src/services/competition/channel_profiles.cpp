/*
 * Prepares leaderboard rows for display: profile rows are indexed by channel, their avatar fields
 * are copied over the matching records, and a shipped avatar is chosen for a record. The index
 * made by the first function is what the merge expects as its second argument. Inputs are left
 * unchanged, and input of the wrong JSON type gives an empty result or the default avatar.
 */
#include "services/competition/channel_profiles.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"
#include "services/profile/channel_icon.h"

namespace quelvar::competition {
ordered_json normalize_competition_channel_profile_rows(const ordered_json& rows) {
    ordered_json profiles = ordered_json::object();
    if (!rows.is_array()) return profiles;
    for (const ordered_json& row : rows) {
        if (!row.is_object()) continue;
        const std::string channel = profile::record_text(row, "youtube_channel_id");
        // Rows without a channel id are dropped, so no profile is ever stored under an empty key.
        if (!channel.empty()) profiles[channel] = row;
    }
    return profiles;
}

ordered_json merge_competition_channel_profiles_into_records(const ordered_json& records,
                                                             const ordered_json& profiles_by_channel) {
    ordered_json merged = ordered_json::array();
    if (!records.is_array()) return merged;
    for (const ordered_json& record : records) {
        // An empty or null record becomes {} rather than being skipped, so that output and input
        // keep the same positions.
        ordered_json copy = values::is_truthy(record) ? record : ordered_json::object();
        const ordered_json* profile =
            values::find_member(profiles_by_channel, profile::record_text(record, "youtube_channel_id"));
        if (copy.is_object() && profile && profile->is_object()) {
            for (const std::string_view field : CHANNEL_AVATAR_FIELDS) {
                const ordered_json& value = values::member(*profile, field);
                // An empty profile value never erases what the record already has.
                if (values::is_truthy(value)) copy[std::string(field)] = value;
            }
        }
        merged.push_back(std::move(copy));
    }
    return merged;
}

std::string get_competition_record_avatar_id(const ordered_json& record, const std::vector<std::string>& available_ids,
                                             std::string_view profile_avatar_id) {
    const std::string fallback(config::DEFAULT_AVATAR_ID);
    if (!record.is_object()) return fallback;
    std::string id = profile::record_text(record, "public_avatar_id");
    // "avatar_id" is read only when the public id is unset. A public id that is set but not among
    // `available_ids` does not fall back to it.
    if (!values::is_truthy(values::member(record, "public_avatar_id"))) {
        id = profile::record_text(record, "avatar_id");
    }
    if (std::find(available_ids.begin(), available_ids.end(), id) != available_ids.end()) return id;
    // Only a JSON true counts, not 1 or "true". The player's own id is returned without a check
    // against `available_ids`.
    if (values::member(record, "is_local_pending") == true) {
        return profile_avatar_id.empty() ? fallback : std::string(profile_avatar_id);
    }
    return fallback;
}

}  // namespace quelvar::competition
