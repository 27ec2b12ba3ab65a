/*
 * Turns plain inputs into the submit dialog's answers: a status key with its fields, the next step
 * of a press, the look of the button. Nothing is kept between calls, so an answer depends on the
 * arguments and on what the passed-in callbacks return. The status line and the Submit press each
 * run down a ladder of checks where the first one that applies wins, so the order of the checks
 * decides which message the player sees. A blocker kind that neither ladder knows by name still
 * counts as a refusal in both.
 */
#include "app/screens/competition/competition_submit_rules.h"

#include "services/competition/submission_payload.h"

#include <algorithm>
#include <array>

#include "core/values.h"
#include "services/competition/video_proxy.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::competition_submit {

namespace competition_submit_rules {

// Matched by exact key. A key that is not listed reaches the competition screen's line whenever
// the dialog is closed. The array size is written out, so a fifth key does not compile until the 4
// is raised.
constexpr std::array<std::string_view, 4> KEPT_OFF_SCREEN_LINE = {
    "competition_no_completed_tournament",
    "competition_status_custom_mode",
    "competition_status_custom_result",
    "competition_status_score_too_low",
};

bool is_true(const ordered_json& state, const char* key) {
    if (!state.is_object()) return false;
    const auto found = state.find(key);
    return found != state.end() && found->is_boolean() && found->get<bool>();
}

// A record that is no object, an absent key and a null all give an empty string, so callers test
// for emptiness alone.
std::string text_member(const ordered_json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) return {};
    return found->is_string() ? found->get<std::string>() : values::to_text(*found);
}

}  // namespace competition_submit_rules

namespace csr = competition_submit_rules;

bool is_kept_off_screen_line(std::string_view key) {
    for (const std::string_view kept : csr::KEPT_OFF_SCREEN_LINE) {
        if (kept == key) return true;
    }
    return false;
}

// Works on its own copy, so the caller's fields keep their full text. The size test counts bytes:
// a UTF-8 character takes at least one, so a text within the limit in bytes is also within it in
// characters and needs no conversion.
Fields shown_status_fields(Fields fields) {
    for (const char* name : {"current_channel", "incoming_channel", "reason"}) {
        const auto field = fields.find(name);
        if (field == fields.end() || field->second.size() <= static_cast<std::size_t>(ui::BACKEND_TEXT_LIMIT)) continue;
        // Only the head is turned into text: the rest would be cut at once.
        const std::size_t head = std::min<std::size_t>(field->second.size(), 4 * ui::BACKEND_TEXT_LIMIT + 4);
        // A UTF-8 character takes at most four bytes, so the head still holds more characters than
        // the limit and display_cut sees a text that is too long. With a limit of 100 the head is
        // 404 bytes, at least 101 characters, and a character split at its end lies past the cut.
        field->second = ui::display_cut(QString::fromUtf8(field->second.data(), static_cast<qsizetype>(head)),
                                        ui::BACKEND_TEXT_LIMIT)
                            .toStdString();
    }
    return fields;
}

StatusLines route_status(std::string_view key, const std::string& text, bool dialog_open) {
    // Both lines are returned each time, so the line not written to is emptied and does not keep
    // an older text.
    if (dialog_open) return {"", text};
    return {is_kept_off_screen_line(key) ? std::string() : text, ""};
}

bool is_video_url_format_valid(const std::string& video_url) {
    return competition::is_competition_video_url_format_valid(video_url);
}

std::optional<BlockerStatus> blocker_status(const Blocker& blocker) {
    const std::string& kind = blocker.kind;
    if (kind.empty()) return std::nullopt;
    if (kind == "checking") return BlockerStatus{{"competition_status_checking_server", {}}, false};
    // Differs from "checking" only in the flag, by which submit_status_context chooses the
    // request_check step.
    if (kind == "missing_check") return BlockerStatus{{"competition_status_checking_server", {}}, true};
    if (kind == "maintenance") return BlockerStatus{{"competition_status_maintenance", {}}, false};
    if (kind == "channel_banned") {
        // An absent or empty reason becomes "-", so the translated text has no gap where the
        // reason goes.
        const std::string reason = csr::text_member(blocker.state, "reason");
        return BlockerStatus{
            {"competition_status_channel_banned", {{"reason", reason.empty() ? "-" : reason}, {"note", "-"}}}, false};
    }
    // Any other refusal reads as the server being unavailable.
    return BlockerStatus{{"competition_status_server_unavailable", {}}, false};
}

// The score text is what remains after the two list checks; the score is not compared with
// min_score here. Call this only for a result already known to be ineligible. A minimum of 500 and
// a score of 320 give the fields "500" and "320".
StatusText ineligible_status(std::string_view app_whitelist_mode, const ordered_json& tournament,
                             std::int64_t min_score) {
    if (app_whitelist_mode != "default") return {"competition_status_custom_mode", {}};
    std::string result_mode = csr::text_member(tournament, "whitelist_mode");
    // A result that names no list counts as made on the default one and goes on to the score text.
    if (result_mode.empty()) result_mode = "default";
    if (result_mode != "default") return {"competition_status_custom_result", {}};
    std::int64_t score = 0;
    if (tournament.is_object() && tournament.contains("score")) score = values::to_int(tournament["score"]).value_or(0);
    return {"competition_status_score_too_low",
            {{"min_score", std::to_string(min_score)}, {"score", std::to_string(score)}}};
}

ContextAction submit_status_context(const ContextInputs& inputs) {
    // A submission under way has its own step to tell; nothing else may be asked meanwhile.
    if (!inputs.submission_stage.empty()) return {ContextStep::status, {inputs.submission_stage, {}}};
    if (!inputs.has_tournament) return {ContextStep::status, {"competition_no_completed_tournament", {}}};
    if (!inputs.has_active_result) return {ContextStep::ineligible, {}};
    // The blocker comes before the address here, while dialog_submit_step looks at the address
    // first. With an empty address during maintenance this line tells of the maintenance, but a
    // press answers missing_video.
    if (const auto blocked = blocker_status(inputs.blocker ? inputs.blocker() : Blocker{})) {
        return {blocked->request_check ? ContextStep::request_check : ContextStep::status, blocked->text};
    }
    // Trimmed first, so an address of spaces alone reads as missing and not as malformed.
    const std::string address = values::trim(inputs.video_url);
    if (address.empty()) return {ContextStep::status, {"competition_status_missing_video", {}}};
    if (!is_video_url_format_valid(address)) return {ContextStep::status, {"competition_status_invalid_video_url", {}}};
    return {ContextStep::status, {"competition_status_ready", {}}};
}

// Only carries the values over. The rule itself sits in the competition service, so a change to
// what counts as ready belongs there.
bool is_submit_dialog_ready(const ReadyInputs& inputs) {
    competition::SubmitReadinessInputs in;
    in.submission_running = inputs.pipeline_running;
    in.has_completed_tournament = inputs.has_tournament;
    in.has_active_result = inputs.has_active_result;
    in.video_url = inputs.video_url;
    in.blocker_kind = inputs.blocker_kind;
    return competition::is_competition_submit_dialog_ready(in);
}

SubmitButtonLook submit_button_look(bool ready) {
    return ready ? SubmitButtonLook{true, ui::theme::BTN_BLUE} : SubmitButtonLook{false, ui::theme::BTN_DISABLED};
}

SubmitStep dialog_submit_step(const SubmitInputs& inputs) {
    // The button is greyed while a submission runs; a press that still arrives must not send twice.
    if (inputs.pipeline_running) return SubmitStep::pipeline_running;
    if (!inputs.has_tournament) return SubmitStep::no_tournament;
    if (!inputs.active_result) return SubmitStep::ineligible;
    const ordered_json& candidate = *inputs.active_result;
    // The lookup uses the mode and preset stored in the result, not those selected in the app now.
    // Without a lookup callback there is no record and the comparison is skipped.
    const std::optional<ordered_json> record =
        inputs.record_for_mode
            ? inputs.record_for_mode(csr::text_member(candidate, "mode_id"), csr::text_member(candidate, "preset_id"))
            : std::nullopt;
    if (record) {
        const std::string status = values::trim_lower(csr::text_member(*record, "status"));
        // Only a pending or accepted entry has to be beaten; under another status the result may
        // go out again without comparison.
        if (status == "pending" || status == "accepted") {
            const ordered_json reference =
                record->is_object() && record->contains("result") ? (*record)["result"] : ordered_json::object();
            // An unset comparison counts as not better, so an earlier entry is not followed by a
            // result that was never shown to beat it.
            const bool better = inputs.is_result_better && inputs.is_result_better(candidate, reference);
            if (!better) return SubmitStep::not_better;
        }
    }
    const std::string address = values::trim(inputs.video_url);
    if (address.empty()) return SubmitStep::missing_video;
    if (!is_video_url_format_valid(address)) return SubmitStep::invalid_video_url;
    // The kind is taken by value because the Blocker returned by the call is a temporary.
    const std::string kind = inputs.blocker ? inputs.blocker().kind : std::string();
    if (kind == "missing_check") return SubmitStep::request_check;
    if (!kind.empty()) return SubmitStep::refresh_context;
    return SubmitStep::submit;
}

}  // namespace quelvar::app::competition_submit
