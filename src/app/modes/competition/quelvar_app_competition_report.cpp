// Reporting a leaderboard record on the hub: the refusals before any window, the report window,
// the report sent on a worker, and its answer on the status line and in a box.
#include <exception>
#include <map>
#include <string>
#include <tuple>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/hub/steam_readiness.h"
#include "app/screens/competition/competition_report_presenter.h"
#include "app/shell/app_log.h"
#include "app/shell/crash_guard.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "services/competition/backend_transport.h"
#include "services/competition/moderation_requests.h"
#include "services/competition/moderation_texts.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {
namespace quelvar_app_competition_report {

// Takes a leaderboard report from the chosen record to its answer. start_competition_report asks
// for a refusal first and opens the window only when there is none. The window reaches the hub
// through the hooks built here, and one of them starts the worker. The worker runs on copies and
// posts its answer back to the hub, where finish_competition_report_submission logs it and shows
// it.
competition_screen::ReportHooks hub_report_hooks(QuelvarApp& app) {
    QuelvarApp* hub = &app;
    competition_screen::ReportHooks hooks;
    // Each hook holds a bare pointer to the hub, so the hub must outlive whatever keeps the hooks.
    hooks.tr = [hub](std::string_view key, const std::map<std::string, std::string>& fields) {
        return hub->tr(key, fields);
    };
    // Only the key passes through: the fields stay at their default, so a text with placeholders
    // would not be filled in by this hook.
    hooks.update_competition_leaderboard_status = [hub](std::string_view key) {
        hub->update_competition_leaderboard_status(key);
    };
    hooks.submit_competition_report_async = [hub](const std::string& submission_id,
                                                  const std::string& reporter_channel_id,
                                                  const std::string& reason_code, const std::string& stage_scope) {
        hub->submit_competition_report(submission_id, reporter_channel_id, reason_code, stage_scope);
    };
    return hooks;
}

}  // namespace quelvar_app_competition_report

namespace report = quelvar_app_competition_report;

// The channel id is read once and handed on, so the id judged for a refusal is the same one the
// report later carries.
void CompetitionModeMixin::start_competition_report(const ordered_json& actions) {
    QuelvarApp& app = self();
    const std::string reporter = get_known_competition_channel().first;
    if (const std::optional<competition::ReportRefusal> refusal =
            competition::competition_report_refusal(actions, reporter)) {
        QWidget* parent = app.threads.root.data();
        if (refusal->error_box) {
            ui::showerror(app.tr(refusal->title_key), app.tr(refusal->message_key), parent);
        } else {
            ui::showinfo(app.tr(refusal->title_key), app.tr(refusal->message_key), parent);
        }
        return;
    }
    // A null id becomes an empty string; any other value goes through to_text, so the id need not
    // be a JSON string.
    const ordered_json& id = values::member(actions, "submission_id");
    open_competition_report_dialog(id.is_null() ? std::string() : values::to_text(id), reporter);
}

void CompetitionModeMixin::open_competition_report_dialog(const std::string& submission_id,
                                                          const std::string& reporter_channel_id) {
    QuelvarApp& app = self();
    // The window is modal and owns itself: the hub keeps nothing of it.
    competition_screen::CompetitionReportPresenter::open_competition_report_dialog(
        app.threads.root.data(), submission_id, reporter_channel_id, report::hub_report_hooks(app));
}

void CompetitionModeMixin::submit_competition_report(const std::string& submission_id,
                                                     const std::string& reporter_channel_id,
                                                     const std::string& reason_code, const std::string& stage_scope) {
    QuelvarApp& app = self();
    // The ids and codes are captured by value because the caller's references may be gone when the
    // worker runs. The lambda captures no this, so _submit_competition_report_async has to stay
    // static and get all it needs as arguments.
    spawn_worker("CompetitionReportSubmit", [hand_back = HubHandBack(app, app.lifetime_context()),
                                             client = get_competition_backend_client(), submission_id,
                                             reporter_channel_id, reason_code, stage_scope]() mutable {
        const competition::BackendAnswer answer =
            _submit_competition_report_async(client, submission_id, reporter_channel_id, reason_code, stage_scope);
        // The answer is copied into the posted call, since the worker's own local ends with the
        // lambda.
        hand_back.post([answer](QuelvarApp& hub) {
            hub.finish_competition_report_submission(answer.success, answer.error_as_received());
        });
    });
}

competition::BackendAnswer CompetitionModeMixin::_submit_competition_report_async(
    const competition::BackendClient& client, const std::string& submission_id, const std::string& reporter_channel_id,
    const std::string& reason_code, const std::string& stage_scope) {
    app::log_event("Competition report submit attempt: submission_id=" + submission_id + " | reporter_channel_id=" +
                   reporter_channel_id + " | reason=" + reason_code + " | stage_scope=" + stage_scope);
    // An answer always comes back, so that every report ends on the status line and in a box.
    try {
        return competition::submit_report_to_server(client, submission_id, reporter_channel_id, reason_code,
                                                    stage_scope);
    } catch (const std::exception& error) {
        // A thrown error is turned into an ordinary failed answer: a what() of "timed out" gives
        // false, a null response and that text.
        return {false, nullptr, error.what()};
    } catch (...) {
        // Without this branch an exception of another type would leave the worker before
        // hand_back.post, and the finish would not run.
        return {false, nullptr, "unknown error"};
    }
}

void CompetitionModeMixin::finish_competition_report_submission(bool success, const std::string& response) {
    QuelvarApp& app = self();
    // Only the logged text is cut; the outcome below is chosen from the whole response.
    app.log_event(success ? std::string("Competition report submit result: success")
                          : "Competition report submit result: failed | response=" + competition::cut_error_text(response));
    const competition::ReportOutcome outcome = competition::competition_report_outcome(success, response);
    // One key serves both the status line and the box, so the two show the same message; the line
    // is written before the box opens.
    update_competition_leaderboard_status(outcome.key);
    if (outcome.error_box) {
        std::ignore = ui::showerror(app.tr("msgbox_error_title"), app.tr(outcome.key), nullptr);
    } else {
        std::ignore = ui::showinfo(app.tr("competition_title"), app.tr(outcome.key), nullptr);
    }
}

}  // namespace quelvar::app
