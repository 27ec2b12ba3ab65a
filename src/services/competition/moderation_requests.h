#pragma once
// The player's two requests to the moderators as plain rules: a restore request for a hidden
// submission (what its controls show, what a failed answer means) and a report on a record
// (what the dialog refuses to send, and what the answer means).
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/competition/moderation_texts.h"

namespace quelvar::competition {

// The stored restore request of a submission; null for an empty, null or zero id or none
// stored. The id is looked up as its text, untrimmed.
ordered_json get_competition_restore_request(const ordered_json& requests_by_submission,
                                             const ordered_json& submission_id);

// The restore controls of one submission.
struct RestoreRequestUiState {
    ordered_json request;  // the stored request, or null when there is none to show
    std::string button_text;
    bool button_enabled = true;
    std::string status_text;  // possibly empty, possibly two lines
};
RestoreRequestUiState get_competition_restore_request_ui_state(const Translate& tr, const ordered_json& request);

// The submission a restore button names: its "id" as trimmed text.
std::string restore_request_submission_id(const ordered_json& record);
// What the map holds once a request went through, and once the backend said one is open.
ordered_json restore_request_sent_record();
ordered_json restore_request_duplicate_record(const std::string& submission_id, const std::string& channel_id);

inline constexpr std::string_view RESTORE_DUPLICATE_MESSAGE = "competition_restore_request_duplicate";
// The message a failed restore answer shows; codes are found anywhere in the lower-cased text.
std::string_view restore_request_failure_message_key(const ordered_json& answer);

// Why the report dialog will not send yet, or nothing when a reason and a stage are chosen.
std::optional<std::string_view> report_selection_problem(std::string_view reason_code, std::string_view stage_scope);

// What a report's answer shows on the status line and in its box.
struct ReportOutcome {
    std::string_view key;  // status line and box message alike
    bool error_box = false;
};
ReportOutcome competition_report_outcome(bool success, const ordered_json& response);

}  // namespace quelvar::competition
