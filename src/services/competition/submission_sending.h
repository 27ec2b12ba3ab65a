#pragma once
// The second half of a submission as plain rules: what the channel's access answer lets through,
// the text a refused submission shows, and the records a sent one leaves behind. Pure: the hub gathers the inputs and applies the answers.
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// A status text by its translation key and the named fields it takes.
struct SubmissionStatus {
    std::string key;
    std::map<std::string, std::string> fields;
    bool operator==(const SubmissionStatus&) const = default;
};

// What the access answer of the video's channel does to the submission: send it, or end it
// with a status text (and, for some refusals, a log line).
struct AccessVerdict {
    bool send = false;
    SubmissionStatus status;
    std::string log_line;  // empty when nothing is logged
    bool operator==(const AccessVerdict&) const = default;
};
// `channel_id` as the validation answer gave it; `access_state` its normalised access answer;
// `draft_path` the file the payload was saved in, which a video that names no channel points to.
AccessVerdict decide_submission_access(const ordered_json& channel_id, const ordered_json& access_state,
                                       const std::string& draft_path);

// The score sent: the payload result's "score", the payload's own when it has no "result", 0
// when missing or not read from a record.
ordered_json submitted_score(const ordered_json& payload);

struct SubmissionFailure {
    SubmissionStatus status;
    bool refresh_summary = false;  // the result is known to the server already
    bool operator==(const SubmissionFailure&) const = default;
};
// A refused submission's text: the first code found in the lower-cased error text decides.
SubmissionFailure submission_failure_status(const ordered_json& response, const ordered_json& payload,
                                            std::int64_t min_score, const std::string& draft_path);

// "accepted" or "pending": the answer's status trimmed and lower-cased, anything else pending.
std::string submission_server_status(const ordered_json& answer);
// The tracked record of a sent submission, its 17 members in their stored order; `now` is the
// local time without offset. "counts_as_improvement" starts false.
ordered_json build_sent_submission_record(const ordered_json& payload, const ordered_json& answer,
                                          const std::string& now);
// The channel's history entry of that record.
ordered_json build_sent_submission_history_entry(const ordered_json& record, const ordered_json& answer,
                                                 const std::string& now);

}  // namespace quelvar::competition
