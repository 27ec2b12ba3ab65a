/*
 * Turns the backend's answers about tracked submissions and their channel into a plan, and carries
 * out nothing itself. The snapshot helpers say what to ask, assemble_notification_check_results
 * matches the answers to the slots, and plan_notification_check_finish compares each slot with the
 * state last told and with what the hub tracks by then. Submission news is built from a copy of
 * the old record with its step applied, so the results stay untouched. The channel's ban and
 * strikes follow the submissions. News already open in a box is taken out last, once the whole
 * list exists.
 */
#include "services/competition/notification_check.h"

#include <algorithm>

#include "core/values.h"
#include "services/competition/moderation_notifications.h"
#include "services/competition/notification_messages.h"
#include "services/competition/notified_state.h"
#include "services/profile/channel_icon.h"

namespace quelvar::competition {
namespace notification_check {

// Lowercasing lets "Pending" and "pending" count as the same status in the rules below.
std::string lower_field(const ordered_json& record, std::string_view key) {
    return values::to_lower(profile::record_text(record, key));
}

// An answer that was not asked for, failed or is not an array reads as an empty list, so callers
// can loop without checks. The result refers into the answer or to the static array, so the answer
// must outlive its use.
const ordered_json& list_of(const std::optional<BackendAnswer>& answer) {
    static const ordered_json empty = ordered_json::array();
    return answer && answer->success && answer->data.is_array() ? answer->data : empty;
}

// A strike row's id: "strike_id" when set, else "id", as found.
const ordered_json& strike_row_id(const ordered_json& strike) {
    // The result refers into the strike passed in, which must therefore outlive it.
    const ordered_json& id = values::member(strike, "strike_id");
    return values::is_truthy(id) ? id : values::member(strike, "id");
}

// Entries are compared as trimmed text, so a saved " 12 " matches "12". The text passed in is not
// trimmed here; the caller has to do that first. A saved value that is not an array holds nothing.
bool contains_text(const ordered_json& list, const std::string& text) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(), [&text](const ordered_json& item) {
        return !item.is_null() && values::trim(values::to_text(item)) == text;
    });
}

// For log lines only: the dash keeps the channel part readable when a submission has no channel
// id.
std::string channel_or_dash(const ordered_json& submission) {
    const std::string channel = profile::record_text(submission, "youtube_channel_id");
    return channel.empty() ? std::string("-") : channel;
}

// Each text ends in "preset=" because the caller appends the preset id directly. A new step needs
// its own case here, or its log line starts with the bare preset id.
std::string_view transition_log_text(SubmissionTransition transition) {
    switch (transition) {
        case SubmissionTransition::PendingToRejected:
            return "Competition notifications check: pending→rejected detected preset=";
        case SubmissionTransition::PendingToAccepted:
            return "Competition notifications check: pending→accepted detected via leaderboard preset=";
        case SubmissionTransition::AcceptedToHidden:
            return "Competition notifications check: accepted→hidden detected via leaderboard preset=";
        case SubmissionTransition::HiddenToRestored:
            return "Competition notifications check: hidden→restored detected via leaderboard preset=";
        case SubmissionTransition::None: break;
    }
    // Reached for None, which the planner handles before it asks for a text.
    return {};
}

// The status-change news for a record against what was told, keyed for the queue.
ordered_json submission_news(const std::string& preset_id, const ordered_json& told, const ordered_json& record,
                             bool restored) {
    // Anything but an object means there is nothing new to tell, and the null returned is what
    // callers test before queueing.
    ordered_json notification = build_status_change_notification_from_state(preset_id, told, record);
    if (!notification.is_object()) return nullptr;
    // The record itself says "accepted" after a restoration. The box text is picked by the
    // notification's status, so without this the player would read the acceptance text again.
    if (restored) notification["status"] = "restored";
    const ordered_json key = get_submission_notification_key(record);
    // The key is stored as text because the told states are filed under it once the box closes,
    // and because it is part of the duplicate key. A null key becomes "", which files no told
    // state.
    notification["submission_key"] = key.is_null() ? std::string() : values::to_text(key);
    return notification;
}

// Told hidden and public again: found by a later check, before its box was recorded, the news is
// still the restoration, and the queue then holds it once.
bool is_untold_restoration(const ordered_json& told, const ordered_json& record) {
    // A told state has "hidden" as a status, while a record keeps status "accepted" and puts
    // "hidden" in leaderboard_visibility. The record is therefore converted with
    // build_submission_state before the comparison.
    return values::member(told, "status") == "hidden" &&
           values::member(build_submission_state(record), "status") == "accepted";
}

// Only an object answer that says "not banned" may clear the saved ban. A failed request or an
// answer of another shape leaves it alone, so a network error cannot make an old ban look new at
// the next check.
void plan_ban(const NotificationCheckResults& results, const NotificationCheckContext& context,
              NotificationCheckPlan& plan) {
    const std::string& channel = results.tracked_channel_id;
    if (!results.channel_success) {
        plan.log_lines.push_back("Competition notifications channel status check failed: channel_id=" + channel);
        return;
    }
    const ordered_json& response = results.channel_response;
    if (!response.is_object()) return;
    const bool banned = values::is_truthy(values::member(response, "channel_banned"));
    const ordered_json& reason = values::member(response, "reason");
    // Without a ban the row is null, and the key check below is then of no effect, since the
    // notification also requires the banned flag.
    const ordered_json ban_row =
        banned ? ordered_json{{"youtube_channel_id", channel}, {"reason", reason}} : ordered_json();
    const ordered_json current_key = get_ban_notification_key(ban_row);
    const std::string current = current_key.is_null() ? std::string() : values::trim(values::to_text(current_key));
    const ordered_json& saved_key = values::member(context.saved_ban_state, "notification_key");
    const std::string saved = saved_key.is_null() ? std::string() : values::trim(values::to_text(saved_key));
    // The saved key is the ban already told. With "k1" saved, a ban keyed "k1" adds nothing and
    // one keyed "k2" is told. A ban without a key is not told, as it could not be recognised
    // later.
    if (banned && !current.empty() && current != saved) {
        const ordered_json notification = build_ban_notification(ban_row);
        if (notification.is_object()) {
            plan.notifications.push_back(notification);
            plan.log_lines.push_back("Competition notifications check: ban detected channel_id=" + channel +
                                     " | reason=" + values::to_text(reason));
        }
    } else if (!banned && values::is_truthy(context.saved_ban_state)) {
        // Forgetting a lifted ban matters for the next one: with the old key still saved, a ban
        // that came back under the same key would count as told.
        plan.clear_ban_state = true;
        plan.log_lines.push_back("Competition notifications check: cleared saved ban state channel_id=" + channel);
    }
}

// Plans a notification for each active strike whose id is not among those told. Rows without a
// usable id are passed over, because nothing could mark them as told afterwards.
void plan_strikes(const NotificationCheckResults& results, const NotificationCheckContext& context,
                  NotificationCheckPlan& plan) {
    if (!results.active_strikes.is_array()) return;
    for (const ordered_json& strike : results.active_strikes) {
        if (!strike.is_object()) continue;
        const ordered_json& raw_id = strike_row_id(strike);
        // Trimmed to the form contains_text expects and in which told ids are recorded.
        const std::string id = values::is_truthy(raw_id) ? values::trim(values::to_text(raw_id)) : std::string();
        if (id.empty() || contains_text(context.notified_strike_ids, id)) continue;
        // The results are const, so the id is settled on a copy. A row with strike_id 8 and id 3
        // goes on with id 8, the one just checked against the told list. raw_id refers into the
        // original strike, so changing the copy cannot invalidate it.
        ordered_json row = strike;
        row["id"] = raw_id;
        const ordered_json notification = build_strike_notification(row);
        if (!notification.is_object()) continue;
        plan.notifications.push_back(notification);
        plan.log_lines.push_back("Competition notifications check: strike detected channel_id=" +
                                 results.tracked_channel_id + " | strike_id=" + id);
    }
}

}  // namespace notification_check

// Slots without an id are left out, so the list can be shorter than the snapshot and positions in
// it do not match slots. Answers are matched back by id.
ordered_json snapshot_submission_ids(const CheckSnapshot& snapshot) {
    ordered_json ids = ordered_json::array();
    for (const CheckSlot& slot : snapshot) {
        const ordered_json& id = values::member(slot.submission, "id");
        if (values::is_truthy(id)) ids.push_back(id);
    }
    return ids;
}

bool snapshot_has_pending(const CheckSnapshot& snapshot) {
    return std::any_of(snapshot.begin(), snapshot.end(), [](const CheckSlot& slot) {
        return notification_check::lower_field(slot.submission, "status") == "pending";
    });
}

// Board rows are indexed by id first, so that each slot can then pick its own. Channel answers are
// read only for a tracked channel; without one the ban, strike and rejection fields keep their
// empty defaults.
NotificationCheckResults assemble_notification_check_results(const CheckSnapshot& snapshot,
                                                             const std::string& tracked_channel_id,
                                                             const NotificationCheckAnswers& answers) {
    NotificationCheckResults results;
    results.tracked_channel_id = tracked_channel_id;
    // Starts as true so that a status that was never asked for does not count as a failed request.
    // The response then stays null, and plan_ban neither tells nor clears anything.
    results.channel_success = true;
    ordered_json rows_by_id = ordered_json::object();
    if (answers.leaderboard.success && answers.leaderboard.data.is_array()) {
        for (const ordered_json& row : answers.leaderboard.data) {
            const std::string id = profile::record_text(row, "id");
            // If two rows share an id, the later one replaces the earlier.
            if (!id.empty()) rows_by_id[id] = row;
        }
    }
    if (!tracked_channel_id.empty()) {
        if (answers.channel_status) {
            results.channel_success = answers.channel_status->success;
            results.channel_response = answers.channel_status->data;
        }
        for (const ordered_json& strike : notification_check::list_of(answers.strikes)) {
            // Compared as found, without lowercasing: a strike marked "Active" is not taken.
            if (values::member(strike, "status") == "active") results.active_strikes.push_back(strike);
        }
        for (const ordered_json& row : notification_check::list_of(answers.rejected)) {
            const ordered_json& submission_id = values::member(row, "submission_id");
            // "submission_id" comes first because a row's own "id" may name the rejection entry
            // rather than the submission; "id" serves only when the former is not set.
            const ordered_json& id = values::is_truthy(submission_id) ? submission_id : values::member(row, "id");
            // The id is kept even when the reason is null, since the classification asks whether
            // the key exists, not what it holds.
            if (values::is_truthy(id)) results.rejected_map[values::to_text(id)] = values::member(row, "reason");
        }
    }
    for (const CheckSlot& slot : snapshot) {
        // Starts as "not searched" with no row. A failed lookup or a slot without an id stays that
        // way, and so can never be taken for hidden.
        CheckSlotResult entry{slot.preset_id, slot.mode_id, slot.submission, nullptr, false};
        const std::string id = profile::record_text(slot.submission, "id");
        if (answers.leaderboard.success && !id.empty()) {
            entry.leaderboard_searched = true;
            if (rows_by_id.contains(id)) entry.leaderboard_entry = rows_by_id[id];
        }
        results.preset_results.push_back(std::move(entry));
    }
    return results;
}

// Example: a pending record with id "7" gives PendingToRejected if the map has "7", even with a
// board row; PendingToAccepted with only the row; None with neither. An accepted record changes
// only when its visibility disagrees with the board.
SubmissionTransition classify_submission_transition(const CheckSlotResult& slot, const ordered_json& rejected_map) {
    const std::string status = notification_check::lower_field(slot.old_submission, "status");
    const std::string visibility = notification_check::lower_field(slot.old_submission, "leaderboard_visibility");
    const std::string id = profile::record_text(slot.old_submission, "id");
    const bool on_board = values::is_truthy(slot.leaderboard_entry);
    if (status == "pending" && !id.empty() && rejected_map.is_object() && rejected_map.contains(id)) {
        return SubmissionTransition::PendingToRejected;
    }
    // No need to ask whether the board was searched: a row is only filled in after a successful
    // search.
    if (status == "pending" && on_board) return SubmissionTransition::PendingToAccepted;
    // A record with no visibility field reads as "" here and so counts as public.
    if (status == "accepted" && visibility != "hidden" && slot.leaderboard_searched && !on_board) {
        return SubmissionTransition::AcceptedToHidden;
    }
    if (status == "accepted" && visibility == "hidden" && slot.leaderboard_searched && on_board) {
        return SubmissionTransition::HiddenToRestored;
    }
    return SubmissionTransition::None;
}

// The caller passes the step classified for this same slot and map. The old record is kept
// unchanged, because the plan carries both versions.
ordered_json apply_submission_transition(SubmissionTransition transition, const CheckSlotResult& slot,
                                         const ordered_json& rejected_map) {
    ordered_json updated = slot.old_submission.is_object() ? slot.old_submission : ordered_json::object();
    switch (transition) {
        case SubmissionTransition::PendingToRejected:
            updated["status"] = "rejected";
            updated["reason"] = values::member(rejected_map, profile::record_text(updated, "id"));
            break;
        case SubmissionTransition::PendingToAccepted:
            updated["status"] = "accepted";
            updated["leaderboard_visibility"] = "public";
            updated["leaderboard_hidden_reason"] = nullptr;
            for (const char* field :
                 {"public_avatar_id", "public_avatar_source", "youtube_channel_thumbnail_url", "avatar_updated_at"}) {
                const ordered_json& value = values::member(slot.leaderboard_entry, field);
                // Only values that are set replace the old ones, so a board row without an avatar
                // does not erase the one on record.
                if (values::is_truthy(value)) updated[field] = value;
            }
            break;
        // The board only shows that the row is gone, not why, so leaderboard_hidden_reason keeps
        // whatever the record had.
        case SubmissionTransition::AcceptedToHidden: updated["leaderboard_visibility"] = "hidden"; break;
        case SubmissionTransition::HiddenToRestored:
            updated["leaderboard_visibility"] = "public";
            updated["leaderboard_hidden_reason"] = nullptr;
            break;
        case SubmissionTransition::None: break;
    }
    return updated;
}

bool transition_affects_leaderboard(SubmissionTransition transition) {
    // A rejected submission was still pending, so by these rules it had no public row that could
    // disappear.
    return transition != SubmissionTransition::None && transition != SubmissionTransition::PendingToRejected;
}

NotificationCheckPlan plan_notification_check_finish(const NotificationCheckResults& results,
                                                     const NotificationCheckContext& context) {
    NotificationCheckPlan plan;
    // The choice yields a copy, not a reference into the results; binding it to a const reference
    // keeps that copy alive to the end of the function.
    const ordered_json& rejected_map = results.rejected_map.is_object() ? results.rejected_map : ordered_json::object();
    for (const CheckSlotResult& slot : results.preset_results) {
        if (!values::is_truthy(slot.old_submission) || !slot.old_submission.is_object()) continue;
        const std::string id = profile::record_text(slot.old_submission, "id");
        // A new submission took the slot while the check ran: the answers are about the old one.
        if (context.tracked_now &&
            profile::record_text(context.tracked_now(slot.preset_id, slot.mode_id), "id") != id) {
            continue;
        }
        // Without a lookup function the told state is null. Both the untold news and the news of a
        // step are measured against this value.
        const ordered_json told =
            context.notified_state_for ? context.notified_state_for(slot.old_submission) : ordered_json();
        const SubmissionTransition transition = classify_submission_transition(slot, rejected_map);
        if (transition == SubmissionTransition::None) {
            // News queued by an earlier run and lost with it (the queue is not saved) is told now.
            if (id.empty()) continue;
            // Example: a restoration updated the record, but the program ended before its box was
            // shown. The next check finds an accepted, public record with a board row, so no step
            // applies, yet the told state is still "hidden" and the news is built again as
            // "restored".
            const ordered_json untold = notification_check::submission_news(
                slot.preset_id, told, slot.old_submission,
                notification_check::is_untold_restoration(told, slot.old_submission));
            if (untold.is_object()) plan.notifications.push_back(untold);
            continue;
        }
        const ordered_json updated = apply_submission_transition(transition, slot, rejected_map);
        plan.log_lines.push_back(std::string(notification_check::transition_log_text(transition)) + slot.preset_id +
                                 " mode=" + slot.mode_id +
                                 " | channel=" + notification_check::channel_or_dash(slot.old_submission));
        // The update is planned whether or not news follows from it, so the record is corrected
        // even when there is nothing to tell.
        plan.updates.push_back({slot.preset_id, slot.mode_id, transition, slot.old_submission, updated});
        // Several presets can share a mode; listing it once avoids naming the same board twice.
        if (transition_affects_leaderboard(transition) &&
            std::find(plan.affected_modes.begin(), plan.affected_modes.end(), slot.mode_id) ==
                plan.affected_modes.end()) {
            plan.affected_modes.push_back(slot.mode_id);
        }
        // Measured from the told state rather than the old record, so the news covers the whole
        // distance from what the player last heard.
        const ordered_json news = notification_check::submission_news(
            slot.preset_id, told, updated, transition == SubmissionTransition::HiddenToRestored);
        if (news.is_object()) plan.notifications.push_back(news);
    }
    if (!results.tracked_channel_id.empty()) {
        notification_check::plan_ban(results, context, plan);
        notification_check::plan_strikes(results, context, plan);
    }
    if (context.notification_on_show.is_object()) {
        // The open notification has left the queue, so a comparison with the queue alone would
        // miss it. Only the notifications are filtered: record updates, log lines and the clearing
        // of a saved ban stay in the plan.
        const ordered_json on_show = notification_duplicate_key(context.notification_on_show);
        ordered_json kept = ordered_json::array();
        for (const ordered_json& notification : plan.notifications) {
            if (notification_duplicate_key(notification) != on_show) kept.push_back(notification);
        }
        plan.notifications = std::move(kept);
    }
    return plan;
}

}  // namespace quelvar::competition
