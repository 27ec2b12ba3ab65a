/*
 * Turns server answers into status keys with fields for the player, and shapes the records kept
 * after a submission is taken. decide_submission_access judges the access state before sending.
 * Afterwards a refusal goes through submission_failure_status, while a successful send goes
 * through build_sent_submission_record and then build_sent_submission_history_entry, which reads
 * the record just built. Sending and storing are left to the caller; the functions here work on
 * the values passed in.
 */
#include "services/competition/submission_sending.h"

#include <array>
#include <string_view>

#include "core/values.h"
#include "services/competition/backend_channel.h"
#include "services/competition/error_codes.h"
#include "services/competition/submit_access.h"
#include "services/profile/local_profile.h"

namespace quelvar::competition {
namespace submission_sending {

// The text form of a value, an empty value giving the empty text.
std::string text_of(const ordered_json& value) { return value.is_null() ? std::string() : values::to_text(value); }

std::string or_dash(const std::string& text) { return text.empty() ? std::string("-") : text; }

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// Expects `lowered` to be the lower-cased text of the same `response`: the exact code is tested on
// the raw value, the looser words on the text.
bool says_maintenance(const ordered_json& response, const std::string& lowered) {
    return response == error_code::SERVER_MAINTENANCE || contains(lowered, "maintenance") || contains(lowered, "503");
}

// A code absent from the table gives an empty key. Each entry of SUBMISSION_FAILURE_ORDER
// therefore needs a row in SERVER_ERROR_CODES, or its refusal would carry no status key.
std::string_view status_key_of(std::string_view code) {
    for (const CompetitionServerErrorCode& known : SERVER_ERROR_CODES) {
        if (known.code == code) return known.status_key;
    }
    return {};
}

// A refused submission's codes in the order they are looked for: a result the server already
// holds outranks a ban, a ban outranks the rate limits.
constexpr std::array<std::string_view, 9> SUBMISSION_FAILURE_ORDER = {
    "competition_video_exists",        "submission_video_rate_limited", "channel_banned",
    "youtube_rate_limited",            "submission_rate_limited",       "submission_channel_rate_limited",
    "submission_unavailable",          "competition_score_too_low",     "competition_result_not_better",
};

const ordered_json& record_member(const ordered_json& record, std::string_view key) {
    return values::member(record, key);
}

ordered_json record_or_empty(const ordered_json& value) {
    return value.is_object() ? value : ordered_json::object();
}

// A value that may be missing or empty: the first of the candidates that holds something.
ordered_json first_set(std::initializer_list<const ordered_json*> candidates, ordered_json fallback) {
    // A null pointer stands for a missing key, so find_member results can be listed without a
    // test.
    for (const ordered_json* value : candidates) {
        if (value != nullptr && values::is_truthy(*value)) return *value;
    }
    return fallback;
}

}  // namespace submission_sending

namespace sending = submission_sending;

AccessVerdict decide_submission_access(const ordered_json& channel_id, const ordered_json& access_state,
                                       const std::string& draft_path) {
    AccessVerdict verdict;
    if (values::trim(sending::text_of(channel_id)).empty()) {
        // Its text tells where the data lies, as every failed video check does.
        verdict.status = {"competition_status_validation_failed", {{"path", draft_path}}};
        return verdict;
    }
    // The dialog's blocker reads the same answer in the same order: the three refusals and the
    // maintenance test are its.
    const CompetitionSubmitBlocker blocker = get_competition_submit_server_blocker({}, false, access_state);
    // `send` is set on this path alone; the other returns leave it at its default.
    if (blocker.kind.empty()) {
        verdict.send = true;
        verdict.status.key = "competition_status_sending";
        return verdict;
    }
    if (blocker.kind == "channel_banned") {
        verdict.status.key = "competition_status_channel_banned";
        verdict.status.fields = {{"reason", sending::or_dash(sending::text_of(values::member(access_state, "reason")))},
                                 {"note", "-"}};
        return verdict;
    }
    // Any kind other than maintenance ends in the server_unavailable text; the log line below
    // keeps a failed check apart from a refusal.
    verdict.status.key =
        blocker.kind == "maintenance" ? "competition_status_maintenance" : "competition_status_server_unavailable";
    if (!values::is_truthy(values::member(access_state, "server_ok"))) {
        std::string error = sending::text_of(values::member(access_state, "error"));
        // When the server answers with "server_ok" false, normalize_user_access_response leaves
        // "error" null and the answer in "raw_response", so without this fallback the log would
        // name no cause.
        if (error.empty()) error = sending::text_of(values::member(access_state, "raw_response"));
        verdict.log_line = "Competition user access check failed: " + cut_error_text(error);
    } else {
        verdict.log_line = "Competition user access rejected: channel_id=" + sending::or_dash(sending::text_of(channel_id)) +
                           " | reason=" + sending::or_dash(sending::text_of(values::member(access_state, "reason")));
    }
    return verdict;
}

ordered_json submitted_score(const ordered_json& payload) {
    if (!payload.is_object()) return 0;
    const ordered_json* result = values::find_member(payload, "result");
    // A "result" key, once present, is the sole source: {"score": 10, "result": {}} gives 0, not
    // 10. A payload without the key is read as the result itself.
    const ordered_json& source = result != nullptr ? *result : payload;
    if (!source.is_object()) return 0;
    const ordered_json* score = values::find_member(source, "score");
    return score != nullptr ? *score : ordered_json(0);
}

SubmissionFailure submission_failure_status(const ordered_json& response, const ordered_json& payload,
                                            std::int64_t min_score, const std::string& draft_path) {
    const std::string lowered = values::to_lower(sending::text_of(response));
    if (response == error_code::NOT_CONFIGURED) return {{"competition_status_supabase_missing", {{"path", draft_path}}}};
    // Maintenance is tested before the codes, so a text holding both "503" and "channel_banned" is
    // reported as maintenance.
    if (sending::says_maintenance(response, lowered)) return {{"competition_status_maintenance", {}}};
    for (const std::string_view code : sending::SUBMISSION_FAILURE_ORDER) {
        // The code may sit anywhere in a longer text, and the first listed match wins. "Error:
        // CHANNEL_BANNED" matches through the lowered copy, so the listed codes have to be lower
        // case.
        if (!sending::contains(lowered, code)) continue;
        SubmissionFailure failure{{std::string(sending::status_key_of(code)), {}}};
        if (failure.status.key == "competition_status_video_exists") failure.refresh_summary = true;
        // The ban's text names a reason and a note; a refused send carries neither.
        if (failure.status.key == "competition_status_channel_banned") failure.status.fields = {{"reason", "-"}, {"note", "-"}};
        if (failure.status.key == "competition_status_score_too_low") {
            failure.status.fields = {{"min_score", std::to_string(min_score)},
                                     {"score", sending::text_of(submitted_score(payload))}};
        }
        return failure;
    }
    // Reached when no listed code occurs in the text, which includes a null or empty response.
    return {{"competition_status_send_failed", {{"path", draft_path}}}};
}

std::string submission_server_status(const ordered_json& answer) {
    std::string status = values::trim_lower(sending::text_of(values::member(answer, "status")));
    // " Accepted " becomes "accepted"; anything else, "rejected" included, is stored as "pending".
    return status == "accepted" ? status : std::string("pending");
}

ordered_json build_sent_submission_record(const ordered_json& payload, const ordered_json& answer,
                                          const std::string& now) {
    using sending::record_member;
    // This is a local copy, and `youtube_url` below points into it, so it has to live until the
    // address has been read.
    const ordered_json youtube = sending::record_or_empty(record_member(payload, "youtube"));
    const ordered_json avatar = sending::record_or_empty(record_member(payload, "public_avatar"));
    const ordered_json* youtube_url = values::find_member(youtube, "video_url");
    const ordered_json* payload_url = values::find_member(payload, "video_url");
    ordered_json record = ordered_json::object();
    // get_submission_notification_key looks at "id" first, so the server's submission id becomes
    // the key when it is set.
    record["id"] = record_member(answer, "submission_id");
    record["result"] = sending::record_or_empty(record_member(payload, "result"));
    record["video_id"] = record_member(youtube, "video_id");
    // Only a missing key falls back: an empty address the video service gave stays empty.
    record["video_url"] = youtube_url ? *youtube_url : payload_url ? *payload_url : ordered_json("");
    record["youtube_channel_id"] = record_member(youtube, "youtube_channel_id");
    record["youtube_channel_title"] = record_member(youtube, "youtube_channel_title");
    // An empty id also falls back to the default here, unlike the video address above, where
    // presence alone counts.
    record["public_avatar_id"] =
        sending::first_set({values::find_member(avatar, "public_avatar_id")}, ordered_json(DEFAULT_AVATAR_ID));
    record["public_avatar_source"] =
        profile::normalize_leaderboard_avatar_source(record_member(avatar, "public_avatar_source"));
    record["youtube_channel_thumbnail_url"] =
        sending::first_set({values::find_member(avatar, "youtube_channel_thumbnail_url"),
                            values::find_member(youtube, "youtube_channel_thumbnail_url")},
                           ordered_json(""));
    record["avatar_updated_at"] = record_member(avatar, "avatar_updated_at");
    record["counts_as_improvement"] = false;
    // With this status and the public visibility below, build_submission_state reads a new record
    // as "accepted" or "pending", not as hidden.
    record["status"] = submission_server_status(answer);
    record["reason"] = record_member(answer, "reason_code");
    record["reason_note"] = nullptr;
    record["leaderboard_visibility"] = "public";
    record["leaderboard_hidden_reason"] = nullptr;
    record["submitted_at"] = now;
    return record;
}

ordered_json build_sent_submission_history_entry(const ordered_json& record, const ordered_json& answer,
                                                 const std::string& now) {
    using sending::record_member;
    const ordered_json result = sending::record_or_empty(record_member(record, "result"));
    ordered_json entry = ordered_json::object();
    entry["submission_id"] = record_member(answer, "submission_id");
    for (const char* key : {"preset_id", "mode_id", "score", "time_seconds", "restarts"}) {
        entry[key] = record_member(result, key);
    }
    // The status comes from the record, where submission_server_status has already reduced it to
    // two values, so record and history agree; the id and reason come from the raw answer.
    entry["status"] = record_member(record, "status");
    entry["reason_code"] = record_member(answer, "reason_code");
    entry["created_at"] = now;
    return entry;
}

}  // namespace quelvar::competition
