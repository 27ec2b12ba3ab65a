/*
 * Chooses the rows a leaderboard view shows and edits the list of trusted channels that choice
 * rests on. get_visible_competition_records gathers the trusted ids once, filters the loaded rows,
 * and swaps the player's row for one built from a matching pending submission before ranking
 * again. Nothing here changes the JSON it is handed: an edited list or a filtered board comes back
 * as a new value for the caller to store.
 */
#include "services/competition/leaderboard_rows.h"

#include <algorithm>
#include <vector>

#include "core/values.h"

namespace quelvar::competition {
namespace leaderboard_rows {

// A field as text, untrimmed; empty for a missing, null, false, zero or empty value.
std::string text_of(const ordered_json& record, std::string_view key) {
    const ordered_json& value = values::member(record, key);
    return values::is_truthy(value) ? values::to_text(value) : std::string();
}

// Returns a reference to one of its arguments. With a temporary such as "public" below, it is
// valid only until the calling expression ends, so do not keep it.
const ordered_json& first_set(const ordered_json& preferred, const ordered_json& fallback) {
    return values::is_truthy(preferred) ? preferred : fallback;
}

std::int64_t whole(const ordered_json& record, std::string_view key) {
    return values::to_int(values::member(record, key)).value_or(0);
}

double real(const ordered_json& record, std::string_view key) {
    return values::to_finite_real(values::member(record, key)).value_or(0.0);
}

// Higher score, then fewer restarts, then less time.
bool ranks_before(const ordered_json& left, const ordered_json& right) {
    // 1200 with 2 restarts goes before 1200 with 5, whatever the times; a missing value counts as
    // 0. Rows equal in all three give false both ways, which std::stable_sort needs to keep their
    // order.
    const std::int64_t left_score = whole(left, "score");
    const std::int64_t right_score = whole(right, "score");
    if (left_score != right_score) return left_score > right_score;
    const std::int64_t left_restarts = whole(left, "restarts");
    const std::int64_t right_restarts = whole(right, "restarts");
    if (left_restarts != right_restarts) return left_restarts < right_restarts;
    return real(left, "time_seconds") < real(right, "time_seconds");
}

bool is_matching_pending_submission(const VisibleRecordsInput& in) {
    // Members are compared as JSON values, so a missing preset or mode, being null, does not match
    // even an empty string.
    const ordered_json& submission = in.tracked_submission;
    const ordered_json& result = values::member(submission, "result");
    return values::member(submission, "status") == "pending" && values::member(result, "preset_id") == in.preset_id &&
           values::member(result, "mode_id") == in.spin_mode && !in.own_channel_id.empty() &&
           values::member(submission, "youtube_channel_id") == in.own_channel_id;
}

}  // namespace leaderboard_rows

bool is_competition_channel_trusted(const ordered_json& trusted_channels, std::string_view channel_id) {
    if (channel_id.empty()) return false;
    const ordered_json* entry = values::find_member(trusted_channels, channel_id);
    // The JSON boolean is required; 1 or "true" does not count.
    return entry && values::member(*entry, "trusted") == true;
}

// A snapshot made with the single check, so both agree and the empty id stays out; a changed list
// needs a new object.
TrustedChannelIds::TrustedChannelIds(const ordered_json& trusted_channels) {
    if (!trusted_channels.is_object()) return;
    for (const auto& [id, entry] : trusted_channels.items())
        if (is_competition_channel_trusted(trusted_channels, id)) ids_.insert(id);
}

bool TrustedChannelIds::contains(std::string_view channel_id) const { return ids_.find(channel_id) != ids_.end(); }

ordered_json set_competition_channel_trusted(const ordered_json& trusted_channels, std::string_view channel_id,
                                             std::string_view channel_title, bool trusted, std::string_view now_text) {
    ordered_json channels = trusted_channels.is_object() ? trusted_channels : ordered_json::object();
    if (channel_id.empty()) return channels;
    const std::string id(channel_id);
    if (!trusted) {
        // Title and time go with the entry, so trusting the channel again starts afresh at the end
        // of the list.
        channels.erase(id);
        return channels;
    }
    const ordered_json existing = values::member(channels, id);
    const std::string old_title = leaderboard_rows::text_of(existing, "title");
    const std::string old_added = leaderboard_rows::text_of(existing, "added_at");
    // Other members of the old entry do not carry over. With "Ann" and time T1 stored, an empty
    // title at T2 leaves "Ann" and T1; "Anna" replaces the title and still keeps T1.
    channels[id] = ordered_json{{"title", !channel_title.empty() ? std::string(channel_title) : old_title},
                                {"trusted", true},
                                {"added_at", !old_added.empty() ? old_added : std::string(now_text)}};
    return channels;
}

ordered_json trusted_channels_document(const ordered_json& trusted_channels) {
    return ordered_json{{"version", 1},
                        {"channels", trusted_channels.is_object() ? trusted_channels : ordered_json::object()}};
}

// Does not check the status, so call it only after is_matching_pending_submission. The numbers
// move from the nested "result" to the top level, where ranks_before reads them.
ordered_json build_local_pending_row(const VisibleRecordsInput& in) {
    const ordered_json& submission = in.tracked_submission;
    const ordered_json& result = values::member(submission, "result");
    const ordered_json& id = values::member(submission, "id");
    std::string title = leaderboard_rows::text_of(submission, "youtube_channel_title");
    if (title.empty()) title = in.own_channel_title.empty() ? std::string("-") : in.own_channel_title;
    const ordered_json& url = values::member(submission, "video_url");
    // A submission without an id gets one like "local-pending:UC1:classic", the same at each
    // rebuild for that channel and mode.
    return ordered_json{
        {"id", values::is_truthy(id) ? id : ordered_json("local-pending:" + in.own_channel_id + ":" + in.spin_mode)},
        {"status", "pending"},
        {"youtube_channel_id", in.own_channel_id},
        {"youtube_channel_title", title},
        {"public_avatar_id", leaderboard_rows::first_set(values::member(submission, "public_avatar_id"),
                                                         values::member(in.public_avatar, "public_avatar_id"))},
        {"public_avatar_source", leaderboard_rows::first_set(values::member(submission, "public_avatar_source"),
                                                             values::member(in.public_avatar, "public_avatar_source"))},
        {"youtube_channel_thumbnail_url",
         leaderboard_rows::first_set(values::member(submission, "youtube_channel_thumbnail_url"), "")},
        {"avatar_updated_at", values::member(submission, "avatar_updated_at")},
        {"score", leaderboard_rows::whole(result, "score")},
        {"restarts", leaderboard_rows::whole(result, "restarts")},
        {"time_seconds", leaderboard_rows::real(result, "time_seconds")},
        {"video_url", url.is_null() ? ordered_json("") : url},
        {"leaderboard_visibility",
         leaderboard_rows::first_set(values::member(submission, "leaderboard_visibility"), "public")},
        {"is_local_pending", true},
    };
}

ordered_json get_visible_competition_records(const VisibleRecordsInput& in) {
    if (!in.public_records.is_array()) return ordered_json::array();
    if (in.view != "trusted") return in.public_records;
    const ordered_json& rows = in.public_records;
    const TrustedChannelIds trusted(in.trusted_channels);
    // A row without a channel reads as empty text, which would equal an unknown own id; the first
    // test keeps it from passing as the player's.
    const auto own_row = [&in](const ordered_json& row) {
        return !in.own_channel_id.empty() && leaderboard_rows::text_of(row, "youtube_channel_id") == in.own_channel_id;
    };
    const bool pending = leaderboard_rows::is_matching_pending_submission(in);
    std::vector<ordered_json> kept;
    for (const ordered_json& row : rows) {
        const bool own = own_row(row);
        // The public row goes even when it outscores the pending one, so the player appears once.
        if (pending && own) continue;
        if (own || trusted.contains(leaderboard_rows::text_of(row, "youtube_channel_id"))) {
            kept.push_back(row);
        }
    }
    // Without a pending row the loaded order stands. With trusted rows at 1500, 1000 and 800, the
    // player's at 900 and 1200 pending, 900 is dropped, 1200 appended, and sorting gives 1500,
    // 1200, 1000, 800. Appending before a stable sort puts the pending row last on a tie.
    if (pending) {
        kept.push_back(build_local_pending_row(in));
        std::stable_sort(kept.begin(), kept.end(), leaderboard_rows::ranks_before);
    }
    ordered_json visible = ordered_json::array();
    for (ordered_json& row : kept) visible.push_back(std::move(row));
    return visible;
}

std::string get_competition_trusted_mark(const ordered_json& record, std::string_view own_channel_id,
                                         const ordered_json& trusted_channels) {
    // Gathers the whole id set for one row; to mark many rows, build one TrustedChannelIds and use
    // the other overload.
    return get_competition_trusted_mark(record, own_channel_id, TrustedChannelIds(trusted_channels));
}

std::string get_competition_trusted_mark(const ordered_json& record, std::string_view own_channel_id,
                                         const TrustedChannelIds& trusted) {
    const std::string channel = leaderboard_rows::text_of(record, "youtube_channel_id");
    // Tested before the trusted list, so the player's row has no mark even when that channel is
    // listed. A row without a channel gets the untrusted box.
    if (!own_channel_id.empty() && channel == own_channel_id) return {};
    return std::string(trusted.contains(channel) ? TRUSTED_MARK : UNTRUSTED_MARK);
}

}  // namespace quelvar::competition
