// The middle of a submission: the video's channel asked on a worker, the answer deciding whether
// the payload goes out, and the sending on a second worker.
#include <memory>

#include "app/hub/quelvar_app.h"
#include "app/shell/crash_guard.h"
#include "app/shell/dispatch_queue.h"
#include "config/config.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "services/competition/competition_rules.h"
#include "services/competition/submission_sending.h"

namespace quelvar::app {
void CompetitionModeMixin::_check_competition_access_and_submit_competition_result_async(
    const ordered_json& payload, const competition::BackendClient& client,
    const std::shared_ptr<UiDispatcher>& dispatcher) {
    // The value as the video service gave it: the finish trims and judges it.
    const ordered_json& youtube = values::member(payload, "youtube");
    const ordered_json channel_id = values::member(youtube, "youtube_channel_id");
    auto answer = std::make_shared<competition::BackendAnswer>(competition::fetch_channel_status(client, channel_id));
    QuelvarApp* app = &self();
    dispatcher->run_on_ui_thread([app, answer, payload, channel_id] {
        app->finish_competition_access_check(payload, channel_id, answer->success, answer->response());
    });
}

void CompetitionModeMixin::finish_competition_access_check(const ordered_json& payload, const ordered_json& channel_id,
                                                           bool success, const ordered_json& response) {
    QuelvarApp& app = self();
    const ordered_json access_state = normalize_competition_user_access_response(channel_id, success, response);
    const competition::AccessVerdict verdict = competition::decide_submission_access(
        channel_id, access_state, app.cfg().get_competition_draft_file_path().string());
    if (!verdict.send) {
        app.competition.competition_submit_in_progress = false;
        // The dialog's own check asked about the player's channel, which may be none yet: the
        // video's channel is the one banned, and Submit stays off while the dialog is open.
        if (verdict.status.key == "competition_status_channel_banned")
            app.competition.competition_submit_server_access_state = access_state;
        if (!verdict.log_line.empty()) app.log_event(verdict.log_line);
        update_competition_status(verdict.status.key, verdict.status.fields);
        return;
    }
    update_competition_status(verdict.status.key, verdict.status.fields);
    std::ignore = app.threads.hub_workers.spawn("CompetitionSubmitSend", [app_ptr = &app, payload, client = get_competition_backend_client(),
                                           dispatcher = app.threads.ui_dispatch] {
        try {
            app_ptr->_submit_competition_result_async(payload, client, dispatcher);
        } catch (...) {
            // The submission ends here, so Submit is offered again; the failure is still
            // reported as every worker's is.
            dispatcher->run_on_ui_thread([app_ptr] {
                app_ptr->end_competition_submission(
                    "competition_status_send_failed",
                    {{"path", app_ptr->cfg().get_competition_draft_file_path().string()}});
            });
            throw;
        }
    });
}

void CompetitionModeMixin::_submit_competition_result_async(const ordered_json& payload,
                                                            const competition::BackendClient& client,
                                                            const std::shared_ptr<UiDispatcher>& dispatcher) {
    auto answer = std::make_shared<competition::BackendAnswer>(competition::submit_result_to_server(client, payload));
    QuelvarApp* app = &self();
    dispatcher->run_on_ui_thread([app, answer, payload] {
        app->finish_competition_submission(payload, answer->success, answer->response());
    });
}

bool CompetitionModeMixin::parse_competition_setting_bool(const ordered_json& value, bool default_value) {
    return competition::parse_setting_bool(value, default_value);
}

}  // namespace quelvar::app
