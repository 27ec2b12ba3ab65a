#pragma once
// The decisions of the competition submit dialog, over plain values: which status line a text
// goes to, what a server blocker says, why a finished tournament is not eligible, what the
// dialog's status line shows, whether the dialog may send, how the submit button looks, and the
// order of the checks when the player presses Submit. No widgets, no hub.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/competition/submit_access.h"

namespace quelvar::app::competition_submit {

using ordered_json = nlohmann::ordered_json;
using Fields = std::map<std::string, std::string>;

// A status by its translation key and the named fields the text takes.
struct StatusText {
    std::string key;
    Fields fields;
    bool operator==(const StatusText&) const = default;
};

// What may stop the dialog from sending now: kind "maintenance", "checking", "missing_check",
// "server_unavailable" or "channel_banned", empty when nothing does; the state behind it.
using Blocker = competition::CompetitionSubmitBlocker;

// ---------------------------------------------------------------- which line a status goes to

// The keys that say nothing the competition screen's line should show: with the dialog closed
// they leave that line empty.
bool is_kept_off_screen_line(std::string_view key);

// The texts of the two status lines after one status write.
struct StatusLines {
    std::string screen;
    std::string dialog;
    bool operator==(const StatusLines&) const = default;
};
// While the dialog is open every text goes to its line and the screen line is emptied; with it
// closed the screen line takes the text unless the key is kept off it.
StatusLines route_status(std::string_view key, const std::string& text, bool dialog_open);

// A status's fields as its lines show them: the server's texts in it (the channels' titles of a
// channel-locked verdict, a ban's reason) cut to what a line could show; a path and the
// program's own texts stay whole.
Fields shown_status_fields(Fields fields);

// ---------------------------------------------------------------- status texts

// True when the address holds a video id.
bool is_video_url_format_valid(const std::string& video_url);

// The status a server blocker shows in the dialog; none when nothing blocks. A missing check
// shows the checking text and asks for the check to start.
struct BlockerStatus {
    StatusText text;
    bool request_check = false;
    bool operator==(const BlockerStatus&) const = default;
};
std::optional<BlockerStatus> blocker_status(const Blocker& blocker);

// Why a finished tournament without an eligible result cannot be submitted: another content
// list in use now, a result made on another list, or a score below the minimum.
StatusText ineligible_status(std::string_view app_whitelist_mode, const ordered_json& tournament,
                             std::int64_t min_score);

// What the dialog's status line shows; the blocker is asked only once a result is eligible.
struct ContextInputs {
    bool has_tournament = false;
    bool has_active_result = false;
    std::function<Blocker()> blocker;
    std::string video_url;  // as typed
    // The status key of the step a running submission is at; empty when none runs.
    std::string submission_stage;
};
enum class ContextStep { status, ineligible, request_check };
struct ContextAction {
    ContextStep step = ContextStep::status;
    StatusText text;  // for `status` and `request_check`
    bool operator==(const ContextAction&) const = default;
};
ContextAction submit_status_context(const ContextInputs& inputs);

// ---------------------------------------------------------------- enabled states

struct ReadyInputs {
    bool pipeline_running = false;
    bool has_tournament = false;
    bool has_active_result = false;
    std::string video_url;  // as typed
    std::string blocker_kind;
};
// The dialog may send: no submission under way, an eligible result, a well-formed address and
// nothing blocking on the server side.
bool is_submit_dialog_ready(const ReadyInputs& inputs);

struct SubmitButtonLook {
    bool enabled = false;
    std::string_view fill;  // a theme token
    bool operator==(const SubmitButtonLook&) const = default;
};
SubmitButtonLook submit_button_look(bool ready);

// ---------------------------------------------------------------- pressing Submit

struct SubmitInputs {
    bool pipeline_running = false;
    bool has_tournament = false;
    std::optional<ordered_json> active_result;
    // The tracked record of a mode and preset, when there is one.
    std::function<std::optional<ordered_json>(const std::string& mode_id, const std::string& preset_id)>
        record_for_mode;
    // Whether the first result beats the second by the competition's rules.
    std::function<bool(const ordered_json& candidate, const ordered_json& reference)> is_result_better;
    std::string video_url;  // as typed
    std::function<Blocker()> blocker;
};
enum class SubmitStep {
    pipeline_running,   // a submission is under way: nothing happens
    no_tournament,      // "competition_no_completed_tournament"
    ineligible,         // the ineligibility text
    not_better,         // "competition_status_not_better"
    missing_video,      // "competition_status_missing_video", focus to the field
    invalid_video_url,  // "competition_status_invalid_video_url", focus to the field
    request_check,      // no access check yet: start one
    refresh_context,    // blocked by the server: the status line says why
    submit,             // start the submission
};
SubmitStep dialog_submit_step(const SubmitInputs& inputs);

}  // namespace quelvar::app::competition_submit
