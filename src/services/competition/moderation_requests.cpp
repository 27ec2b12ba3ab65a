/*
 * Decides what the restore controls show, which message a failed request gets, and when a report
 * can be sent. A stored request goes through get_competition_restore_request_ui_state, where its
 * status sets the button. Failed answers become lower-case text that is searched for known codes
 * in table order. Failures and report outcomes are returned as message keys, while the ui state
 * holds finished texts.
 */
#include "services/competition/moderation_requests.h"

#include <utility>

#include "core/values.h"

namespace quelvar::competition {
namespace moderation_requests {

// Codes must be in lower case, since the text searched is lowered, and the first match wins. The
// keys are views of literals, so they can be returned without copying.
constexpr std::pair<std::string_view, std::string_view> kRestoreFailureCodes[] = {
    {"competition_restore_requests_one_pending_per_submission_idx", RESTORE_DUPLICATE_MESSAGE},
    {"duplicate key value violates unique constraint", RESTORE_DUPLICATE_MESSAGE},
    {"restore_request_submission_not_found", "competition_restore_request_submission_missing"},
    {"restore_request_submission_not_hidden", "competition_restore_request_not_hidden"},
    {"restore_request_hidden_reason_not_supported", "competition_restore_request_not_supported"},
    {"restore_request_wrong_channel", "competition_restore_request_wrong_channel"},
};

// The markers match anywhere in the answer; the duplicate ones come first, so they win over a
// limit named in the same text.
constexpr std::pair<std::string_view, std::string_view> kReportFailureMarkers[] = {
    {"duplicate", "competition_report_duplicate"},
    {"unique", "competition_report_duplicate"},
    {"daily_report_limit_exceeded", "competition_report_rate_limited"},
    {"report_rate_limit_exceeded", "competition_report_rate_limited"},
};

std::string lowered_text(const ordered_json& answer) {
    return values::to_lower(answer.is_string() ? answer.get<std::string>() : values::to_text(answer));
}

std::string text(const Translate& tr, std::string_view key, const std::map<std::string, std::string>& fields = {}) {
    return tr ? tr(key, fields) : std::string(key);
}

}  // namespace moderation_requests

ordered_json get_competition_restore_request(const ordered_json& requests_by_submission,
                                             const ordered_json& submission_id) {
    if (!values::is_truthy(submission_id) || !requests_by_submission.is_object()) return nullptr;
    // An id of 42 is looked up under "42"; the result is a copy, so changing it leaves the map as
    // it was.
    const ordered_json* request = values::find_member(requests_by_submission, values::to_text(submission_id));
    return request ? *request : ordered_json();
}

RestoreRequestUiState get_competition_restore_request_ui_state(const Translate& tr, const ordered_json& request) {
    const ordered_json& status = values::member(request, "status");
    RestoreRequestUiState state;
    // No status means no request: the button stays enabled and state.request stays null.
    if (status.is_null()) {
        state.button_text = moderation_requests::text(tr, "competition_restore_request");
        return state;
    }
    state.request = request;
    // An empty status counts as pending, and the button is off while a request is open.
    if (status == "pending" || status == "") {
        state.button_text = moderation_requests::text(tr, "competition_restore_requested");
        state.button_enabled = false;
        state.status_text = state.button_text;
        return state;
    }
    // Other statuses leave the button enabled, so a new request can follow; only a rejection adds
    // a status text.
    state.button_text = moderation_requests::text(tr, "competition_restore_request");
    if (status == "rejected") {
        state.status_text = moderation_requests::text(tr, "competition_restore_request_rejected");
        const ordered_json& note = values::member(request, "review_note");
        // Null is caught first because to_text would show it as "None"; trimming keeps a blank
        // note from adding a second line.
        const std::string trimmed = note.is_null() ? std::string() : values::trim(values::to_text(note));
        if (!trimmed.empty()) {
            state.status_text +=
                "\n" + moderation_requests::text(tr, "competition_submission_reason_note", {{"note", trimmed}});
        }
    }
    return state;
}

std::string restore_request_submission_id(const ordered_json& record) {
    const ordered_json& id = values::member(record, "id");
    return values::is_truthy(id) ? values::trim(values::to_text(id)) : std::string();
}

// The status alone is enough for the ui state to disable the button.
ordered_json restore_request_sent_record() { return ordered_json{{"status", "pending"}}; }

ordered_json restore_request_duplicate_record(const std::string& submission_id, const std::string& channel_id) {
    return ordered_json{
        {"submission_id", submission_id}, {"requester_youtube_channel_id", channel_id}, {"status", "pending"}};
}

std::string_view restore_request_failure_message_key(const ordered_json& answer) {
    const std::string text = moderation_requests::lowered_text(answer);
    for (const auto& [code, key] : moderation_requests::kRestoreFailureCodes) {
        if (text.find(code) != std::string::npos) return key;
    }
    return "competition_restore_request_failed";
}

std::optional<std::string_view> report_selection_problem(std::string_view reason_code, std::string_view stage_scope) {
    // With both missing, the reason is asked for first.
    if (reason_code.empty()) return "competition_report_reason_required";
    if (stage_scope.empty()) return "competition_report_stage_required";
    return std::nullopt;
}

ReportOutcome competition_report_outcome(bool success, const ordered_json& response) {
    if (success) return {"competition_report_sent", false};
    const std::string text = moderation_requests::lowered_text(response);
    for (const auto& [marker, key] : moderation_requests::kReportFailureMarkers) {
        if (text.find(marker) != std::string::npos) return {key, false};
    }
    // Only an unrecognised failure sets the error box; a duplicate or a reached limit has its own
    // message and leaves it false.
    return {"competition_report_failed", true};
}

}  // namespace quelvar::competition
