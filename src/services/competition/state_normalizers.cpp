/*
 * Rebuilds loosely shaped JSON into fixed shapes, in fresh values that leave the input untouched.
 * The access check is a chain of early returns: no local channel, then a failed or unusable
 * answer, then a real answer whose reason and flags decide the status. The other functions follow
 * one habit, dropping entries that lack a usable id or key. Nothing is kept between calls.
 */
#include "services/competition/state_normalizers.h"

#include <set>
#include <string>
#include <string_view>

#include "core/json_ordered.h"
#include "core/values.h"

namespace quelvar::competition {
namespace state_normalizers {

// The text of a value that is set; null, false, 0 and empty values read as empty text.
std::string set_text(const ordered_json& value) {
    return values::is_truthy(value) ? values::to_text(value) : std::string();
}

// Trims after the test for a set value, so text made of blanks also ends up empty.
std::string trimmed_set_text(const ordered_json& value) {
    return values::trim(set_text(value));
}

bool is_set(const ordered_json& record, std::string_view key) {
    return values::is_truthy(values::member(record, key));
}

// A key left out counts as true: an answer that does not speak of the server found it working.
bool is_set_or_missing(const ordered_json& record, std::string_view key) {
    const ordered_json* value = values::find_member(record, key);
    return value == nullptr || values::is_truthy(*value);
}

// "maintenance" when the failure says so, else "server_unavailable".
std::string failure_verdict(const ordered_json& response) {
    if (response == "server_maintenance") return "maintenance";
    // The text search catches looser wording: "HTTP 503" gives "maintenance", "timeout" gives
    // "server_unavailable".
    const std::string text = values::to_lower(response.is_null() ? std::string() : values::to_text(response));
    if (text.find("maintenance") != std::string::npos || text.find("503") != std::string::npos) return "maintenance";
    return "server_unavailable";
}

}  // namespace state_normalizers

ordered_json normalize_user_access_response(const ordered_json& channel_id, bool success,
                                            const ordered_json& response) {
    using namespace state_normalizers;
    // Only null is turned into empty text here; false or 0 goes through to_text, unlike in
    // set_text.
    const std::string local_id = values::trim(channel_id.is_null() ? std::string() : values::to_text(channel_id));
    ordered_json state = ordered_json::object();
    // All keys are written before the first return, so each path yields the full shape, and later
    // assignments replace values in place without changing the key order.
    state["status"] = "valid";
    state["reason"] = "valid";
    state["channel_id"] = local_id.empty() ? ordered_json() : ordered_json(local_id);
    state["server_ok"] = success;
    state["has_any_submission"] = false;
    state["has_accepted_submission"] = false;
    state["channel_banned"] = false;
    state["competition_submit_allowed"] = false;
    state["error"] = nullptr;
    state["raw_response"] = response;

    // This comes before the failure test, so a failed call without a local channel still reads
    // "no_local_competition_user" and leaves "error" null; the failure shows in "server_ok" and in
    // the refused submission.
    if (local_id.empty()) {
        // A player without a channel yet may submit whenever the server answered well.
        const bool answered_well = success && response.is_object() && is_set_or_missing(response, "server_ok");
        state["status"] = "no_local_competition_user";
        state["reason"] = "no_channel_id";
        state["server_ok"] = answered_well;
        state["competition_submit_allowed"] = answered_well;
        return state;
    }
    if (!success || !response.is_object()) {
        const std::string verdict = failure_verdict(response);
        state["status"] = verdict;
        // A call that succeeded with something other than a record, say the text "oops", gives
        // status "server_unavailable" and reason "invalid_response"; a maintenance text keeps
        // "maintenance" in both.
        state["reason"] = success && verdict == "server_unavailable" ? std::string("invalid_response") : verdict;
        state["server_ok"] = false;
        state["error"] = response;
        return state;
    }

    std::string reason = trimmed_set_text(values::member(response, "reason"));
    if (reason.empty()) reason = "valid";
    const bool banned = is_set(response, "channel_banned");
    const bool accepted = is_set(response, "has_accepted_submission");
    const bool allowed = is_set(response, "competition_submit_allowed");
    std::string status;
    // The order ranks the causes: maintenance named in the reason hides a ban, and a ban hides the
    // allowed flag. The flags are still stored as answered, so a state can have status
    // "maintenance" and "channel_banned" true.
    if (values::to_lower(reason).find("maintenance") != std::string::npos) {
        status = "maintenance";
    } else if (banned) {
        status = "channel_banned";
    } else if (allowed) {
        // Lacking an accepted submission does not block: the status differs, but
        // "competition_submit_allowed" stays true.
        status = accepted ? "valid" : "no_accepted_submission";
    } else {
        // A refusal with reason "rate_limited" takes that as its status; one without a reason gets
        // "competition_submit_blocked" while its reason stays "valid".
        status = reason != "valid" ? reason : std::string("competition_submit_blocked");
    }
    const std::string answered_id = trimmed_set_text(values::member(response, "channel_id"));
    state["status"] = status;
    state["reason"] = reason;
    // The id in the answer wins over the local one; a blank or missing one keeps the local id.
    state["channel_id"] = answered_id.empty() ? local_id : answered_id;
    state["server_ok"] = is_set_or_missing(response, "server_ok");
    state["has_any_submission"] = is_set(response, "has_any_submission");
    state["has_accepted_submission"] = accepted;
    state["channel_banned"] = banned;
    state["competition_submit_allowed"] = allowed;
    return state;
}

ordered_json get_normalized_notified_submissions(const ordered_json& data) {
    ordered_json result = ordered_json::object();
    if (!data.is_object()) return result;
    values::MemberIndex states(result);
    for (const auto& [key, entry] : data.items()) {
        // Ids are kept exactly as stored, not trimmed, unlike the channel ids further down.
        if (key.empty() || !entry.is_object()) continue;
        ordered_json state = ordered_json::object();
        for (const char* field : {"status", "reason", "reason_note", "hidden_reason"})
            state[field] = values::member(entry, field);
        states[key] = std::move(state);
    }
    return result;
}

ordered_json get_normalized_notified_strike_ids(const ordered_json& data) {
    ordered_json result = ordered_json::array();
    if (!data.is_array()) return result;
    std::set<std::string> seen;
    for (const auto& element : data) {
        std::string id = state_normalizers::trimmed_set_text(element);
        // Trimming comes before the duplicate test: [" a ", "a", 0, "b"] gives ["a", "b"]. `seen`
        // takes a copy, so `id` can still be moved afterwards.
        if (id.empty() || !seen.insert(id).second) continue;
        result.push_back(std::move(id));
    }
    return result;
}

ordered_json get_normalized_notified_ban_state(const ordered_json& data) {
    if (!data.is_object()) return nullptr;
    const std::string key = state_normalizers::trimmed_set_text(values::member(data, "notification_key"));
    if (key.empty()) return nullptr;
    // nlohmann turns this list into an object because each element is a pair that begins with a
    // string.
    return {{"notification_key", key},
            {"reason", values::member(data, "reason")},
            {"reason_note", values::member(data, "reason_note")}};
}

ordered_json get_normalized_trusted_channels(const ordered_json& data) {
    ordered_json result = ordered_json::object();
    if (!data.is_object()) return result;
    const ordered_json* channels = values::find_member(data, "channels");
    if (channels == nullptr) return result;
    if (!channels->is_object()) return result;
    const auto text_of = [](const ordered_json& entry, std::string_view key) {
        const ordered_json& value = values::member(entry, key);
        return values::trim(value.is_null() ? std::string() : values::to_text(value));
    };
    for (const auto& [key, entry] : channels->items()) {
        // Keys that differ just in outer blanks, "a" and " a ", fall together, and the later one
        // replaces the value of the earlier.
        const std::string channel_id = values::trim(key);
        if (channel_id.empty()) continue;
        const bool described = entry.is_object();
        // Being listed is what makes a channel trusted, whatever the file says of it.
        result[channel_id] = {{"title", described ? text_of(entry, "title") : std::string()},
                              {"trusted", true},
                              {"added_at", described ? text_of(entry, "added_at") : std::string()}};
    }
    return result;
}

}  // namespace quelvar::competition
