// Restore requests for hidden submissions on the hub: the request kept per submission and the
// controls it gives, and the request itself, sent on a worker while its button stays disabled;
// its answer reaches the button and status line only if they still exist.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "app/hub/quelvar_app.h"
#include "app/hub/steam_readiness.h"
#include "app/shell/crash_guard.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {
namespace quelvar_app_competition_notify_restore {

using ordered_json = nlohmann::ordered_json;

// What the answer comes back to. Made and read on the UI thread only; the worker just carries it.
struct RestoreControls {
    // QPointer turns null when its widget is destroyed, so a dialog closed during the request is
    // noticed by the checks in finish_restore_request.
    QPointer<QPushButton> button;
    QPointer<QLabel> status_label;
    // Receives true when a request is now open for the submission, false when none was made; it
    // may be empty.
    std::function<void(bool)> on_finish;
    QPointer<QWidget> over;

    // Boxes of an open dialog stand over it; once it is gone, over the main window.
    QWidget* box_parent() const {
        if (over) return over->window();
        // With both widgets gone the box gets no parent.
        return button ? button->window() : nullptr;
    }
    void finish(bool request_open) const {
        if (on_finish) on_finish(request_open);
    }
};

// The returned function refers to the hub and must not outlive it.
competition::Translate translator(const QuelvarApp& app) {
    return [&app](std::string_view key, const std::map<std::string, std::string>& fields) { return app.tr(key, fields); };
}

// Brings the answer into the stored requests, then the widgets, then the callback, and opens a box
// last. The stored request is updated even if the widgets are gone, so a dialog opened later still
// shows the right state.
void finish_restore_request(QuelvarApp& app, const std::string& submission_id, const std::string& channel_id,
                            const competition::BackendAnswer& answer, const RestoreControls& controls) {
    ordered_json& requests = app.competition.competition_restore_requests_by_submission;
    if (!requests.is_object()) requests = ordered_json::object();
    const std::string requested = app.tr("competition_restore_requested");
    if (answer.success) {
        // On success the button changes its text but is not enabled again, which prevents a second
        // request.
        requests[submission_id] = competition::restore_request_sent_record();
        if (controls.button) controls.button->setText(QString::fromStdString(requested));
        if (controls.status_label) controls.status_label->setText(QString::fromStdString(requested));
        // Called before the box, because showinfo does not return until the player closes it and
        // the caller's view should not wait for that.
        controls.finish(true);
        std::ignore = ui::showinfo(app.tr("competition_history_title"), app.tr("competition_restore_request_sent"),
                                   controls.box_parent());
        return;
    }
    const std::string_view key = competition::restore_request_failure_message_key(answer.error_as_received());
    app.log_event("Competition restore request failed: submission_id=" + submission_id + " | response=" + answer.error);
    // A duplicate means the backend already holds a request for this submission, so although the
    // answer is a failure it is kept and shown as an open request.
    const bool duplicate = key == competition::RESTORE_DUPLICATE_MESSAGE;
    // Must be stored before the button state is worked out below, since that state is derived from
    // the stored request.
    if (duplicate) requests[submission_id] = competition::restore_request_duplicate_record(submission_id, channel_id);
    if (controls.button) {
        const competition::RestoreRequestUiState ui = app.get_competition_restore_request_ui_state(submission_id);
        controls.button->setText(QString::fromStdString(ui.button_text));
        controls.button->setEnabled(ui.button_enabled);
    }
    if (duplicate && controls.status_label) controls.status_label->setText(QString::fromStdString(requested));
    // A duplicate reports true and any other failure false, so the caller treats an existing
    // request like one just sent.
    controls.finish(duplicate);
    std::ignore = ui::showinfo(app.tr("competition_history_title"), app.tr(key), controls.box_parent());
}

}  // namespace quelvar_app_competition_notify_restore

namespace notify_restore = quelvar_app_competition_notify_restore;

ordered_json CompetitionModeMixin::get_competition_restore_request(const ordered_json& submission_id) const {
    return competition::get_competition_restore_request(self().competition.competition_restore_requests_by_submission,
                                                        submission_id);
}

// Combines the stored request with translated texts, so button text and enabled state come from
// one place for a fresh dialog and for a failed answer.
competition::RestoreRequestUiState CompetitionModeMixin::get_competition_restore_request_ui_state(
    const ordered_json& submission_id) const {
    return competition::get_competition_restore_request_ui_state(notify_restore::translator(self()),
                                                                 get_competition_restore_request(submission_id));
}

// Checks the submission id and the channel, disables the button and hands the request to a worker.
// Each path reports through on_finish once: the two early exits at once, the sent request when its
// answer returns.
void CompetitionModeMixin::request_competition_restore(const ordered_json& record, QPushButton* button,
                                                       QLabel* status_label, std::function<void(bool)> on_finish,
                                                       QWidget* over) {
    QuelvarApp& app = self();
    // Built before the checks so the early exits use the same callback and box parent as the
    // answer does. It is shared so that the worker and the answer can pass it on without copying
    // the widgets' pointers.
    auto controls = std::make_shared<const notify_restore::RestoreControls>(
        notify_restore::RestoreControls{button, status_label, std::move(on_finish), over});
    const std::string submission_id = competition::restore_request_submission_id(record);
    if (submission_id.empty()) {
        controls->finish(false);
        std::ignore = ui::showerror(app.tr("msgbox_error_title"), app.tr("competition_restore_request_failed"),
                                    controls->box_parent());
        return;
    }
    const std::string channel_id = values::trim(app.competition.primary_competition_channel_id.value_or(""));
    if (channel_id.empty()) {
        controls->finish(false);
        std::ignore = ui::showinfo(app.tr("competition_history_title"), app.tr("competition_report_need_channel"),
                                   controls->box_parent());
        return;
    }
    // Disabled after both checks, so an early exit leaves the button usable for another try.
    if (button) button->setEnabled(false);
    // The lambda is mutable because it moves controls out when it posts the answer.
    spawn_worker("CompetitionRestoreRequest", [hand_back = HubHandBack(app, app.lifetime_context()), submission_id,
                                               channel_id, controls, client = get_competition_backend_client()]() mutable {
        competition::BackendAnswer answer;
        // An answer always comes back: without it the button would stay disabled for good.
        try {
            answer = competition::submit_restore_request_to_server(client, submission_id, channel_id);
        } catch (const std::exception& error) {
            // An exception becomes a failed answer with its text as the error, so it takes the
            // same path as a refusal from the backend.
            answer = {false, nullptr, error.what()};
        } catch (...) {
            answer = {false, nullptr, "unknown error"};
        }
        // Moving controls leaves the worker without a reference, so the callback and widget
        // pointers are not released on its thread.
        hand_back.post([submission_id, channel_id, controls = std::move(controls),
                        answer = std::move(answer)](QuelvarApp& hub) {
            notify_restore::finish_restore_request(hub, submission_id, channel_id, answer, *controls);
        });
    });
}

}  // namespace quelvar::app
