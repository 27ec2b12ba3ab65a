// The middle of a submission: the video's channel asked on a worker, the answer deciding whether
// the payload goes out, the sending on a second worker, and the text of a failed validation.
#include <exception>
#include <memory>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "app/shell/crash_guard.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "services/competition/submission_sending.h"

namespace quelvar::app {
namespace quelvar_app_competition_sending {

// A worker whose own code fails still ends the submission, so that the flag does not stay set
// and Submit is offered again.
constexpr const char* WORKER_FAILED = "competition_worker_failed";

std::string what_of(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Off the UI thread: one call, then the answer handed back. Reads nothing of the hub.
void check_on_worker(QuelvarApp* app, const std::shared_ptr<UiDispatcher>& dispatcher,
                     const competition::BackendClient& client, const ordered_json& payload) {
    const ordered_json& youtube = values::member(payload, "youtube");
    const ordered_json channel_id = values::member(youtube.is_object() ? youtube : ordered_json::object(),
                                                   "youtube_channel_id");
    auto answer = std::make_shared<competition::BackendAnswer>(competition::fetch_channel_status(client, channel_id));
    dispatcher->run_on_ui_thread([app, answer, payload, channel_id] {
        const ordered_json response = answer->success ? answer->data : ordered_json(answer->error);
        app->finish_competition_access_check(payload, channel_id, answer->success, response);
    });
}

void send_on_worker(QuelvarApp* app, const std::shared_ptr<UiDispatcher>& dispatcher,
                    const competition::BackendClient& client, const ordered_json& payload) {
    auto answer = std::make_shared<competition::BackendAnswer>(competition::submit_result_to_server(client, payload));
    dispatcher->run_on_ui_thread([app, answer, payload] {
        const ordered_json response = answer->success ? answer->data : ordered_json(answer->error);
        app->finish_competition_submission(payload, answer->success, response);
    });
}

using WorkerStep = void (*)(QuelvarApp*, const std::shared_ptr<UiDispatcher>&, const competition::BackendClient&,
                            const ordered_json&);

// Starts `step` on its own worker; when it throws, the failure is logged and the main thread
// ends the submission as failed.
void start_worker(QuelvarApp& app, const char* thread_name, const char* step_name, WorkerStep step,
                  competition::BackendClient client, const ordered_json& payload) {
    spawn_worker(thread_name, [app_ptr = &app, dispatcher = app.threads.ui_dispatch, client = std::move(client),
                               payload, step, step_name] {
        try {
            step(app_ptr, dispatcher, client, payload);
        } catch (...) {
            const std::string what = what_of(std::current_exception());
            dispatcher->run_on_ui_thread([app_ptr, payload, what, step_name] {
                app_ptr->log_event(std::string("Competition ") + step_name + " worker failed: " + what);
                app_ptr->finish_competition_submission(payload, false, WORKER_FAILED);
            });
        }
    });
}

}  // namespace quelvar_app_competition_sending

namespace sending_here = quelvar_app_competition_sending;

void CompetitionModeMixin::_check_competition_access_and_submit_competition_result_async(const ordered_json& payload) {
    sending_here::start_worker(self(), "CompetitionSubmitAccessCheck", "access check", sending_here::check_on_worker,
                               get_competition_backend_client(), payload);
}

void CompetitionModeMixin::finish_competition_access_check(const ordered_json& payload, const ordered_json& channel_id,
                                                           bool success, const ordered_json& response) {
    QuelvarApp& app = self();
    const ordered_json access_state = normalize_competition_user_access_response(channel_id, success, response);
    const competition::AccessVerdict verdict = competition::decide_submission_access(channel_id, access_state);
    if (!verdict.send) {
        app.competition.competition_submit_in_progress = false;
        if (!verdict.log_line.empty()) app.log_event(verdict.log_line);
        update_competition_status(verdict.status.key, verdict.status.fields);
        return;
    }
    update_competition_status(verdict.status.key, verdict.status.fields);
    _submit_competition_result_async(payload);
}

void CompetitionModeMixin::_submit_competition_result_async(const ordered_json& payload) {
    sending_here::start_worker(self(), "CompetitionSubmitSend", "sending", sending_here::send_on_worker,
                               get_competition_backend_client(), payload);
}

void CompetitionModeMixin::update_competition_status_for_validation_error(const ordered_json& error_code) {
    QuelvarApp& app = self();
    const competition::SubmissionStatus status =
        competition::validation_error_status(error_code, app.cfg().get_competition_draft_file_path().string());
    update_competition_status(status.key, status.fields);
}

bool CompetitionModeMixin::parse_competition_setting_bool(const ordered_json& value, bool default_value) {
    return competition::parse_setting_bool(value, default_value);
}

}  // namespace quelvar::app
