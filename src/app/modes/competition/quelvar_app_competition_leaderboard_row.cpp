// A status change the public leaderboard shows, brought into the tracked submission it belongs to.
#include <array>
#include <string>
#include <string_view>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/competition/notified_state.h"

namespace quelvar::app {
namespace quelvar_app_competition_leaderboard_row {

using ordered_json = nlohmann::ordered_json;

std::string trimmed_text(const ordered_json& record, std::string_view key) {
    const ordered_json& value = values::member(record, key);
    return value.is_null() ? std::string() : values::trim(values::to_text(value));
}

// The row's value when set, else `fallback`.
ordered_json set_or(const ordered_json& row, std::string_view key, const ordered_json& fallback) {
    const ordered_json& value = values::member(row, key);
    return values::is_truthy(value) ? value : fallback;
}

// Writes `value` under `key`; whether it differed from what the record held.
bool put(ordered_json& record, const char* key, const ordered_json& value) {
    const bool differs = values::member(record, key) != value;
    record[key] = value;
    return differs;
}

}  // namespace quelvar_app_competition_leaderboard_row

namespace leaderboard_row = quelvar_app_competition_leaderboard_row;

void CompetitionModeMixin::update_last_submission_status_from_record(const ordered_json& record,
                                                                     bool queue_notification) {
    using leaderboard_row::set_or;
    QuelvarApp& app = self();
    if (!record.is_object() || record.empty()) return;
    const std::string row_id = leaderboard_row::trimmed_text(record, "id");
    const std::string preset =
        values::to_text(set_or(record, "preset_id", QuelvarApp::get_competition_preset_id()));
    const std::string mode = values::to_text(set_or(record, "mode_id", app.competition.competition_spin_mode));

    ordered_json tracked = get_competition_submission_record_for_mode(mode, preset);
    if (!tracked.is_object()) return;
    const std::string local_id = leaderboard_row::trimmed_text(tracked, "id");
    if (!row_id.empty() && !local_id.empty() && row_id != local_id) return;
    const ordered_json old_state = get_competition_notified_state_for_submission(tracked);

    bool changed = false;
    changed |= leaderboard_row::put(tracked, "status", set_or(record, "status", set_or(tracked, "status", "pending")));
    // The id lookup's rows carry no reason columns: a reason the row does not speak of stays.
    for (const char* key : {"reason", "reason_note"}) {
        if (record.contains(key)) changed |= leaderboard_row::put(tracked, key, record[key]);
    }
    changed |= leaderboard_row::put(tracked, "leaderboard_visibility",
                                    set_or(record, "leaderboard_visibility",
                                           set_or(tracked, "leaderboard_visibility", "public")));
    if (record.contains("leaderboard_hidden_reason")) {
        changed |= leaderboard_row::put(tracked, "leaderboard_hidden_reason", record["leaderboard_hidden_reason"]);
    }
    // A channel the record already names is never replaced.
    for (const char* key : {"youtube_channel_id", "youtube_channel_title"}) {
        if (values::is_truthy(values::member(record, key)) && !values::is_truthy(values::member(tracked, key))) {
            tracked[key] = record[key];
            changed = true;
        }
    }
    // Newer avatar data; an empty value in the row clears nothing.
    for (const char* key : {"public_avatar_id", "public_avatar_source", "youtube_channel_thumbnail_url",
                            "avatar_updated_at"}) {
        if (values::is_truthy(values::member(record, key))) changed |= leaderboard_row::put(tracked, key, record[key]);
    }

    if (changed) {
        apply_competition_submission_status_update(preset, mode, get_competition_submission_record_for_mode(mode, preset),
                                                   tracked);
        app.save_tournament();
        ordered_json records = ordered_json::array({tracked});
        // The profile may mark the record as showing the channel icon: the stored record follows
        // in memory, and the next save keeps it.
        if (app.maybe_auto_select_youtube_icon_from_records(records)) {
            _update_tracked_submission_for_preset(preset, mode, records[0]);
        }
        if (queue_notification) {
            ordered_json notification =
                competition::build_status_change_notification_from_state(preset, old_state, tracked);
            if (!notification.is_null()) {
                const ordered_json key = competition::get_submission_notification_key(tracked);
                notification["submission_key"] = key.is_null() ? std::string() : values::to_text(key);
                queue_competition_notifications(ordered_json::array({notification}));
            }
        }
    }
    app.flush_competition_notifications_if_safe();
}

}  // namespace quelvar::app
