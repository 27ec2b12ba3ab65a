// The first half of a submission: the checks on the main thread and the first draft, the
// precheck worker (the video id, a repeat of the tracked submission, maintenance, the video's
// validation), and back on the main thread the channel lock, the repeat check again and the
// second draft before the access check takes over. `competition_submit_in_progress` is set
// once the first draft is down and only an end of the pipeline clears it: closing the dialog
// does not, so a reopened dialog cannot send the same result twice.
#include <exception>
#include <memory>

#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_submit_presenter.h"
#include "app/shell/app_log.h"
#include "app/shell/crash_guard.h"
#include "config/config.h"
#include "core/values.h"
#include "services/competition/backend_transport.h"
#include "services/competition/result_identity.h"
#include "services/competition/submission_draft.h"
#include "services/competition/submission_payload.h"
#include "services/competition/submission_status.h"
#include "services/competition/video_proxy.h"
#include "services/rules/presets.h"

namespace quelvar::app {
namespace quelvar_app_competition_pipeline {

// What the precheck worker may read: copies taken on the main thread before it starts, so the
// main thread stays free to change the tracked records and the leaderboard's error meanwhile.
struct PrecheckSnapshot {
    ordered_json payload;
    ordered_json tracked;  // the tracked submission of the payload's spin mode
    std::string leaderboard_last_error_key;
    competition::BackendClient client;
};

std::string text_of(const ordered_json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

std::string dump_response(const ordered_json& response) {
    return response.is_string() ? response.get<std::string>() : values::dump_json(response, -1);
}

// The worker's one outcome, run on the main thread.
using Outcome = std::function<void(QuelvarApp&)>;

Outcome precheck(const PrecheckSnapshot& snap) {
    const std::string address = values::trim(text_of(values::member(snap.payload, "video_url")));
    const std::string video_id = competition::extract_video_id(address);
    if (video_id.empty())
        return [](QuelvarApp& app) { app.end_competition_submission("competition_status_invalid_video_url"); };

    ordered_json probe = snap.payload;
    probe["youtube"] = ordered_json{{"video_id", video_id}, {"video_url", address}};
    if (competition::is_duplicate_competition_submission(probe, snap.tracked)) {
        return [](QuelvarApp& app) {
            app.end_competition_submission("competition_status_duplicate_submission");
            app.update_competition_summary();
        };
    }

    const bool maintenance = snap.leaderboard_last_error_key == "competition_status_maintenance" ||
                             competition::is_competition_maintenance_mode(snap.client,
                                                                          competition::MAINTENANCE_PROBE_TIMEOUT);
    if (maintenance) {
        return [](QuelvarApp& app) {
            app.end_competition_submission("competition_status_maintenance");
            app.update_competition_submit_dialog_button_state();
        };
    }

    const competition::BackendAnswer answer = competition::fetch_video_validation(snap.client, address);
    ordered_json validated = snap.payload;
    validated["video_url"] = address;
    ordered_json response = answer.response();
    return [validated = std::move(validated), success = answer.success,
            response = std::move(response)](QuelvarApp& app) {
        app.finish_competition_video_validation(validated, success, response);
    };
}

bool write_draft(QuelvarApp& app, const ordered_json& payload) {
    const auto path = app.cfg().get_competition_draft_file_path();
    const files::WriteOutcome written = competition::write_competition_submission_draft(path, payload);
    if (!written) app.log_event("Competition draft could not be written to " + path.string() + ": " + written.error);
    return written.ok;
}

}  // namespace quelvar_app_competition_pipeline

namespace pipeline_here = quelvar_app_competition_pipeline;

bool CompetitionModeMixin::is_competition_video_url_format_valid(const std::string& video_url) const {
    return competition::is_competition_video_url_format_valid(video_url);
}

void CompetitionModeMixin::end_competition_submission(std::string_view key,
                                                      const std::map<std::string, std::string>& fields) {
    self().competition.competition_submit_in_progress = false;
    update_competition_status(key, fields);
}

void CompetitionModeMixin::submit_competition_result() {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    // Only the running pipeline's own end lets a second one start.
    if (c.competition_submit_in_progress) return;
    if (!app.refresh_whitelist_integrity_state()) {
        update_competition_status("competition_status_whitelist_modified");
        return;
    }
    // Built before the checks: with no tournament and no address the tournament's text wins.
    const ordered_json payload = get_competition_payload();
    const ordered_json tournament = app.get_current_competition_completed_tournament();
    if (tournament.is_null()) {
        update_competition_status("competition_no_completed_tournament");
        return;
    }
    if (get_active_competition_result().is_null()) {
        competition_submit::update_competition_ineligible_status(app, tournament);
        return;
    }
    if (payload.is_null()) {
        update_competition_status("competition_status_missing_video");
        return;
    }
    if (!pipeline_here::write_draft(app, payload)) {
        update_competition_status("competition_status_send_failed");
        return;
    }
    c.competition_submit_in_progress = true;
    update_competition_status("competition_status_validating_video");

    pipeline_here::PrecheckSnapshot snap;
    snap.payload = payload;
    snap.tracked = get_competition_submission_record_for_mode(competition::submission_result_mode(payload),
                                                              rules::COMPETITION_PRESET_ID);
    snap.leaderboard_last_error_key = c.competition_leaderboard_last_error_key;
    snap.client = get_competition_backend_client();
    std::ignore = app.threads.hub_workers.spawn("CompetitionSubmitPrecheck", [app_ptr = &app, dispatcher = app.threads.ui_dispatch,
                                               snap = std::move(snap)] {
        pipeline_here::Outcome outcome;
        try {
            outcome = pipeline_here::precheck(snap);
        } catch (...) {
            // The pipeline ends here: the player may try again, and the failure is still
            // reported as every worker's is.
            dispatcher->run_on_ui_thread([app_ptr] {
                app_ptr->end_competition_submission(
                    "competition_status_validation_failed",
                    {{"path", app_ptr->cfg().get_competition_draft_file_path().string()}});
            });
            throw;
        }
        dispatcher->run_on_ui_thread([app_ptr, outcome = std::move(outcome)] { outcome(*app_ptr); });
    });
}

void CompetitionModeMixin::finish_competition_video_validation(const ordered_json& payload_in, bool success,
                                                               const ordered_json& response) {
    QuelvarApp& app = self();
    if (!success) {
        app.competition.competition_submit_in_progress = false;
        app.log_event("Competition video validation failed: " +
                      competition::cut_error_text(pipeline_here::dump_response(response)));
        update_competition_status_for_validation_error(response);
        return;
    }
    ordered_json payload = payload_in;
    payload["youtube"] = response;
    ordered_json avatar = values::member(payload, "public_avatar");
    if (!avatar.is_object() || avatar.empty()) avatar = ordered_json::object();
    const ordered_json& thumbnail = values::member(response, "youtube_channel_thumbnail_url");
    avatar["youtube_channel_thumbnail_url"] = values::is_truthy(thumbnail) ? thumbnail : ordered_json("");
    payload["public_avatar"] = avatar;

    const std::pair<std::string, std::string> primary = get_primary_competition_channel();
    const ordered_json& incoming_id = values::member(response, "youtube_channel_id");
    const std::string incoming = incoming_id.is_null() ? std::string() : values::to_text(incoming_id);
    const ordered_json& incoming_title = values::member(response, "youtube_channel_title");
    const std::string incoming_name = values::is_truthy(incoming_title) ? values::to_text(incoming_title) : incoming;
    if (!primary.first.empty() && !incoming.empty() && incoming != primary.first) {
        end_competition_submission("competition_status_channel_locked",
                                   {{"current_channel", primary.second.empty() ? primary.first : primary.second},
                                    {"incoming_channel", incoming_name}});
        return;
    }
    if (is_duplicate_competition_submission(payload)) {
        end_competition_submission("competition_status_duplicate_submission");
        app.update_competition_summary();
        return;
    }
    // Without the second draft the data on disk would not be what is sent.
    if (!pipeline_here::write_draft(app, payload)) {
        end_competition_submission("competition_status_send_failed");
        return;
    }
    update_competition_status("competition_status_checking_server");
    std::ignore = app.threads.hub_workers.spawn("CompetitionAccessCheck", [app_ptr = &app, payload, client = get_competition_backend_client(),
                                            dispatcher = app.threads.ui_dispatch] {
        try {
            app_ptr->_check_competition_access_and_submit_competition_result_async(payload, client, dispatcher);
        } catch (...) {
            dispatcher->run_on_ui_thread(
                [app_ptr] { app_ptr->end_competition_submission("competition_status_send_failed"); });
            throw;
        }
    });
}

void CompetitionModeMixin::update_competition_status_for_validation_error(const ordered_json& error_code) {
    QuelvarApp& app = self();
    const competition::ValidationErrorStatus status = competition::validation_error_status(error_code);
    if (!status.with_draft_path) {
        update_competition_status(status.key);
        return;
    }
    update_competition_status(status.key, {{"path", app.cfg().get_competition_draft_file_path().string()}});
}

}  // namespace quelvar::app
