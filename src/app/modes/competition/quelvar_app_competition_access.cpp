// Whether the submit dialog may send now: the server's answer on the player's channel, asked on
// a worker once per opening of the dialog, and the submit button that follows it.
#include <QWidget>

#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_submit_presenter.h"
#include "app/shell/crash_guard.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "services/competition/state_normalizers.h"

namespace quelvar::app {
namespace quelvar_app_competition_access {

bool submit_dialog_open(const QuelvarApp& app) {
    const QWidget* dialog = app.competition.competition_submit_dialog.data();
    return dialog != nullptr;
}

// Off the UI thread: the call, then the answer handed back. Reads nothing of the hub.
void check_on_worker(QuelvarApp* app, std::shared_ptr<UiDispatcher> dispatcher, competition::BackendClient client,
                     int request_id, std::string channel) {
    auto answer = std::make_shared<competition::BackendAnswer>(competition::fetch_channel_status(client, channel));
    dispatcher->run_on_ui_thread([app, answer, request_id, channel = std::move(channel)] {
        app->finish_competition_submit_server_access_check(request_id, channel, answer->success, answer->response());
    });
}

}  // namespace quelvar_app_competition_access

namespace access_here = quelvar_app_competition_access;

competition::BackendClient CompetitionModeMixin::get_competition_backend_client() const {
    const QuelvarApp& app = self();
    competition::BackendClient client;
    if (app.competition.competition_backend_client) {
        client = *app.competition.competition_backend_client;
    } else {
        client.config = competition::BackendConfig::from(app.cfg().PUBLIC_BUILD_CONFIG);
    }
    // A transfer still waiting when the hub goes ends then, not at its time-out.
    client.cancel = app.threads.hub_workers.cancel_flag();
    return client;
}

ordered_json CompetitionModeMixin::normalize_competition_user_access_response(const ordered_json& channel_id,
                                                                              bool success,
                                                                              const ordered_json& response) const {
    return competition::normalize_user_access_response(channel_id, success, response);
}

ordered_json CompetitionModeMixin::check_competition_user_server_access(const std::string& channel_id) const {
    std::string channel = values::trim(channel_id);
    if (channel_id.empty()) channel = values::trim(get_primary_competition_channel().first);
    if (channel.empty()) return normalize_competition_user_access_response(nullptr, false, nullptr);
    const competition::BackendAnswer answer = competition::fetch_channel_status(get_competition_backend_client(), channel);
    return normalize_competition_user_access_response(channel, answer.success, answer.response());
}

competition::CompetitionSubmitBlocker CompetitionModeMixin::get_competition_submit_server_blocker() const {
    const state::Competition& c = self().competition;
    return competition::get_competition_submit_server_blocker(c.competition_leaderboard_last_error_key,
                                                              c.competition_submit_server_access_check_in_progress,
                                                              c.competition_submit_server_access_state);
}

bool CompetitionModeMixin::is_competition_submit_dialog_ready() const {
    // The open dialog decides by the operations it was opened with, which are these on the hub.
    return competition_submit::is_competition_submit_dialog_ready(const_cast<QuelvarApp&>(self()));
}

void CompetitionModeMixin::update_competition_submit_dialog_button_state() {
    QuelvarApp& app = self();
    // The dialog's own presenter also gives the button its colour.
    if (competition_submit::CompetitionSubmitPresenter* presenter = competition_submit::open_presenter(app)) {
        presenter->refresh_button_state();
        return;
    }
    QWidget* button = app.competition.competition_submit_button.data();
    if (button == nullptr || !access_here::submit_dialog_open(app)) return;
    button->setEnabled(is_competition_submit_dialog_ready());
}

void CompetitionModeMixin::request_competition_submit_server_access_check(const std::string& channel_id) {
    QuelvarApp& app = self();
    std::string channel = values::trim(channel_id);
    if (channel_id.empty()) channel = values::trim(get_primary_competition_channel().first);
    state::Competition& c = app.competition;
    const int request_id = ++c.competition_submit_server_access_request_id;
    c.competition_submit_server_access_check_in_progress = true;
    c.competition_submit_server_access_state = nullptr;
    update_competition_status("competition_status_checking_server");
    // Each request has its own worker; one still running for an older request is left to
    // finish, and its answer is dropped.
    std::ignore = app.threads.hub_workers.spawn("CompetitionAccessCheck", [app_ptr = &app, dispatcher = app.threads.ui_dispatch,
                                            client = get_competition_backend_client(), request_id,
                                            channel = std::move(channel)]() mutable {
        access_here::check_on_worker(app_ptr, std::move(dispatcher), std::move(client), request_id, std::move(channel));
    });
}

void CompetitionModeMixin::finish_competition_submit_server_access_check(int request_id, const std::string& channel_id,
                                                                         bool success, const ordered_json& response) {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    if (request_id != c.competition_submit_server_access_request_id) return;
    c.competition_submit_server_access_check_in_progress = false;
    c.competition_submit_server_access_state = normalize_competition_user_access_response(channel_id, success, response);
    if (!access_here::submit_dialog_open(app)) return;
    refresh_competition_submit_status_context();
    update_competition_submit_dialog_button_state();
}

}  // namespace quelvar::app
