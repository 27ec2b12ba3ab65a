/*
 * Runs the competition submit dialog: gathers the hub's state through SubmitHooks, lets
 * submit_status_context, dialog_submit_step and is_submit_dialog_ready decide, and carries out
 * their answer as a status text, a button state or a hub operation. The presenter is a child
 * object of its dialog and is found again by name through the dialog pointer in app.competition,
 * which therefore has to be set while the dialog is open and cleared when it closes. The free
 * functions at the end are the way in for other code; without an open dialog they either do
 * nothing or work with the hub's own hooks.
 */
#include "app/screens/competition/competition_submit_presenter.h"

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "ui/foundation/qt_text.h"

namespace quelvar::app::competition_submit {

namespace csui = ui::competition_submit;

namespace competition_submit_presenter {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Turns a record that is_truthy rejects into nullopt, so the users of the hooks test has_value()
// and need not know how the hub says "none".
std::optional<ordered_json> present(const ordered_json& record) {
    if (!values::is_truthy(record)) return std::nullopt;
    return record;
}

}  // namespace competition_submit_presenter

namespace csp = competition_submit_presenter;

// The closures hold the app's address and nothing else, so the hooks can be copied freely but must
// not be called after the app is gone.
SubmitHooks hub_submit_hooks(QuelvarApp& app) {
    QuelvarApp* hub = &app;
    SubmitHooks hooks;
    hooks.completed_tournament = [hub] { return csp::present(hub->get_current_competition_completed_tournament()); };
    hooks.active_result = [hub] { return csp::present(hub->get_active_competition_result()); };
    hooks.already_submitted = [hub] { return hub->is_current_preset_result_already_submitted(); };
    hooks.record_for_mode = [hub](const std::string& mode_id, const std::string& preset_id) {
        return csp::present(hub->get_competition_submission_record_for_mode(mode_id, preset_id));
    };
    hooks.is_result_better = [hub](const ordered_json& candidate, const ordered_json& reference) {
        return hub->is_competition_result_better(candidate, reference);
    };
    hooks.blocker = [hub] { return hub->get_competition_submit_server_blocker(); };
    hooks.request_access_check = [hub] { hub->request_competition_submit_server_access_check(); };
    hooks.start_submission = [hub] { hub->submit_competition_result(); };
    return hooks;
}

// Passing the dialog to QObject makes it the parent: the presenter is destroyed with its window
// and needs no delete of its own.
CompetitionSubmitPresenter::CompetitionSubmitPresenter(QuelvarApp& app, csui::CompetitionSubmitDialog* dialog,
                                                       SubmitHooks hooks)
    : QObject(dialog), app_(app), dialog_(dialog), hooks_(std::move(hooks)) {
    // open_presenter looks for exactly this name among the dialog's direct children; without it
    // the open dialog would count as closed.
    setObjectName(PRESENTER_NAME);
}

// The returned pointer is owned by the dialog, not by the caller, and is good only as long as the
// window lives.
CompetitionSubmitPresenter* CompetitionSubmitPresenter::build(QuelvarApp& app, SubmitHooks hooks) {
    auto* dialog = new csui::CompetitionSubmitDialog(app.threads.root.data());
    // Set before anything is shown in it, so that status texts written meanwhile go to it.
    app.competition.competition_submit_dialog = dialog;
    auto* presenter = new CompetitionSubmitPresenter(app, dialog, std::move(hooks));
    app.competition.competition_submit_status_label = dialog->status_label();
    app.competition.competition_submit_button = dialog->submit_button();
    presenter->wire();
    dialog->set_video_url(csp::q(app.competition.competition_video_url.get()));
    presenter->show_texts();
    // This ends in current_hooks, which reaches this presenter only through the dialog pointer set
    // above. Were that pointer still empty, the button would be judged by the hub's hooks instead
    // of those passed in.
    presenter->refresh_status_context();
    // Shown last, so the window first appears with its texts, address and status in place.
    dialog->place_and_show(app.threads.root.data());
    return presenter;
}

// Joins the address field and competition_video_url in both directions: typing writes the
// variable, and a watcher writes the variable back into the field.
void CompetitionSubmitPresenter::wire() {
    csui::Callbacks on;
    QuelvarApp* app = &app_;
    on.video_edited = [app](const QString& text) { app->competition.competition_video_url.set(text.toStdString()); };
    on.submit = [this] { submit_from_dialog(); };
    on.close = [this] { close(); };
    dialog_->set_callbacks(std::move(on));
    // The address outlives the window: a write made elsewhere (emptied after a submission) shows.
    QPointer<CompetitionSubmitPresenter> self(this);
    // The returned number is kept for detach_video_entry. The guarded pointer covers a window
    // destroyed without close(): the watcher then stays registered but finds self null and does
    // nothing.
    video_url_watch_ = app_.competition.competition_video_url.add_watcher([self, app] {
        if (self && self->dialog_) self->dialog_->set_video_url(csp::q(app->competition.competition_video_url.get()));
    });
}

void CompetitionSubmitPresenter::show_texts() {
    if (!dialog_) return;
    dialog_->set_texts({csp::q(app_.tr("competition_submit")), csp::q(app_.tr("competition_video_url")),
                        csp::q(app_.tr("competition_submit")), csp::q(app_.tr("btn_close"))});
}

// Takes the status from the shared variable, so that has to be set before this is called. The
// fixed texts are translated again along with it.
void CompetitionSubmitPresenter::show_status() {
    if (!dialog_) return;
    dialog_->set_status(csp::q(app_.competition.competition_status_submit.get()));
    show_texts();
    refresh_button_state();
}

void CompetitionSubmitPresenter::refresh_status_context() {
    const std::optional<ordered_json> tournament = hooks_.completed_tournament();
    ContextInputs inputs;
    inputs.has_tournament = tournament.has_value();
    // The active result is asked for only when there is a tournament, so it can never be reported
    // without one.
    inputs.has_active_result = tournament && hooks_.active_result().has_value();
    // Handed over uncalled: submit_status_context decides whether the blocker has to be asked for
    // at all.
    inputs.blocker = hooks_.blocker;
    inputs.video_url = app_.competition.competition_video_url.get();
    if (app_.competition.competition_submit_in_progress) {
        const std::string& stage = app_.competition.competition_submit_stage_key;
        // A submission that has not named its stage yet is shown as validating the video.
        inputs.submission_stage = stage.empty() ? std::string("competition_status_validating_video") : stage;
    }
    const ContextAction action = submit_status_context(inputs);
    switch (action.step) {
        case ContextStep::ineligible:
            update_competition_ineligible_status(app_, tournament.value_or(ordered_json::object()));
            break;
        case ContextStep::request_check:
            update_competition_status(app_, action.text.key, std::nullopt, action.text.fields);
            // The request shows the checking text again, and so brings the button up to date.
            hooks_.request_access_check();
            return;
        case ContextStep::status:
            update_competition_status(app_, action.text.key, std::nullopt, action.text.fields);
            break;
    }
    refresh_button_state();
}

void CompetitionSubmitPresenter::refresh_button_state() {
    if (!dialog_) return;
    // Readiness comes from the free function, which finds its way back to the open presenter's
    // hooks, so the button and outside callers get the same answer.
    dialog_->set_submit_ready(is_competition_submit_dialog_ready(app_));
}

// Collects the inputs afresh on each click instead of relying on the button's state, since the
// result, the address or the blocker may have changed since it was last drawn.
void CompetitionSubmitPresenter::submit_from_dialog() {
    QPointer<CompetitionSubmitPresenter> self(this);
    const std::optional<ordered_json> tournament = hooks_.completed_tournament();
    SubmitInputs inputs;
    inputs.pipeline_running = app_.competition.competition_submit_in_progress;
    inputs.has_tournament = tournament.has_value();
    if (tournament) inputs.active_result = hooks_.active_result();
    inputs.record_for_mode = hooks_.record_for_mode;
    inputs.is_result_better = hooks_.is_result_better;
    inputs.video_url = app_.competition.competition_video_url.get();
    inputs.blocker = hooks_.blocker;
    // A std::function destroyed during its own call loses its captures, so the copy keeps the
    // running step whole even if the presenter and hooks_ are deleted meanwhile.
    const SubmitHooks hooks = hooks_;  // the window may go while a step runs
    switch (dialog_submit_step(inputs)) {
        // A second click during a submission changes nothing, not even the status text.
        case SubmitStep::pipeline_running: return;
        case SubmitStep::no_tournament: update_competition_status(app_, "competition_no_completed_tournament"); return;
        case SubmitStep::ineligible:
            update_competition_ineligible_status(app_, tournament.value_or(ordered_json::object()));
            return;
        case SubmitStep::not_better: update_competition_status(app_, "competition_status_not_better"); return;
        case SubmitStep::missing_video:
            update_competition_status(app_, "competition_status_missing_video");
            // self is tested first because dialog_ is a member: once the presenter is gone, it
            // must not be read.
            if (self && dialog_) dialog_->focus_video_entry();
            return;
        case SubmitStep::invalid_video_url:
            update_competition_status(app_, "competition_status_invalid_video_url");
            if (self && dialog_) dialog_->focus_video_entry();
            return;
        case SubmitStep::request_check: hooks.request_access_check(); return;
        case SubmitStep::refresh_context: refresh_status_context(); return;
        case SubmitStep::submit: hooks.start_submission(); return;
    }
}

// Zero stands for no watcher, so a detach followed by close() removes it only once. Afterwards the
// field no longer follows the variable, though typing still writes to it.
void CompetitionSubmitPresenter::detach_video_entry() {
    if (video_url_watch_ == 0) return;
    app_.competition.competition_video_url.remove_watcher(video_url_watch_);
    video_url_watch_ = 0;
}

void CompetitionSubmitPresenter::close() {
    // A second call must stop here: the hub's fields cleared below may by then belong to a newly
    // opened dialog, and the request number would move on again.
    if (closed_) return;
    closed_ = true;
    detach_video_entry();
    state::Competition& hub = app_.competition;
    if (!hub.competition_submit_dialog || hub.competition_submit_dialog.data() == dialog_.data())
        hub.competition_submit_dialog = nullptr;
    hub.competition_submit_status_label = nullptr;
    hub.competition_submit_button = nullptr;
    // The access check lives as long as one opening: a late answer comes under an old number.
    // A submission under way keeps its flag: only its own end clears it, so a reopened dialog
    // cannot send the same result a second time.
    hub.competition_submit_server_access_state = nullptr;
    hub.competition_submit_server_access_check_in_progress = false;
    ++hub.competition_submit_server_access_request_id;
    hub.competition_status_submit.set("");
    // The last call uses this local rather than the member, so it does not depend on the presenter
    // still being there.
    QuelvarApp& app = app_;
    if (dialog_) {
        dialog_->hide();
        // Deleted once the current click has returned: the presenter goes with it.
        dialog_->deleteLater();
    }
    // Runs after the dialog pointer is cleared, so the status is worked out with the hub's own
    // hooks and replaces the text emptied above.
    refresh_competition_status_context(app);
}

// A closed dialog waiting for its deletion is not found, because close() has already cleared the
// pointer this starts from.
CompetitionSubmitPresenter* open_presenter(const QuelvarApp& app) {
    QWidget* dialog = app.competition.competition_submit_dialog.data();
    auto* presenter =
        dialog ? dialog->findChild<CompetitionSubmitPresenter*>(PRESENTER_NAME, Qt::FindDirectChildrenOnly) : nullptr;
    return presenter && presenter->dialog() ? presenter : nullptr;
}

// Returns a copy, so a caller can go on using the hooks even if the dialog closes in between.
SubmitHooks current_hooks(QuelvarApp& app) {
    if (CompetitionSubmitPresenter* presenter = open_presenter(app)) return presenter->hooks();
    return hub_submit_hooks(app);
}

// The checks run from the most basic up, and the first that fails decides what is shown. An
// already submitted result opens nothing and only brings the summary and submission lines up to
// date.
void open_competition_submit_dialog(QuelvarApp& app, SubmitHooks hooks) {
    const std::optional<ordered_json> tournament = hooks.completed_tournament();
    if (!tournament) {
        update_competition_status(app, "competition_no_completed_tournament");
        return;
    }
    if (!hooks.active_result()) {
        update_competition_ineligible_status(app, *tournament);
        return;
    }
    if (hooks.already_submitted()) {
        app.update_competition_summary();
        app.update_competition_submission_status();
        return;
    }
    // An open dialog keeps the hooks it was built with; those passed in have served the checks
    // above and are dropped.
    if (CompetitionSubmitPresenter* presenter = open_presenter(app)) {
        presenter->dialog()->bring_forward();
        return;
    }
    CompetitionSubmitPresenter::build(app, std::move(hooks));
}

void close_competition_submit_dialog(QuelvarApp& app) {
    if (CompetitionSubmitPresenter* presenter = open_presenter(app)) presenter->close();
}

void submit_competition_result_from_dialog(QuelvarApp& app) {
    if (CompetitionSubmitPresenter* presenter = open_presenter(app)) presenter->submit_from_dialog();
}

void detach_competition_video_entry_variable(QuelvarApp& app) {
    if (CompetitionSubmitPresenter* presenter = open_presenter(app)) presenter->detach_video_entry();
}

void update_competition_status(QuelvarApp& app, const std::string& key, const std::optional<std::string>& text,
                               const Fields& fields) {
    // The app takes the fields before the text, the reverse of this function's own order.
    app.update_competition_status(key, fields, text);
}

// Accepts an empty object for a missing tournament, as the presenter passes when it has none.
void update_competition_ineligible_status(QuelvarApp& app, const ordered_json& tournament) {
    const StatusText status = ineligible_status(app.get_whitelist_mode(), tournament, app.get_competition_min_score());
    update_competition_status(app, status.key, std::nullopt, status.fields);
}

void refresh_competition_submit_status_context(QuelvarApp& app) {
    if (CompetitionSubmitPresenter* presenter = open_presenter(app)) presenter->refresh_status_context();
}

// Needs no open dialog and looks only at the tournament and its result, not at the address or the
// blocker; with both present it falls back to the default status.
void refresh_competition_status_context(QuelvarApp& app) {
    const SubmitHooks hooks = current_hooks(app);
    const std::optional<ordered_json> tournament = hooks.completed_tournament();
    if (!tournament) {
        update_competition_status(app, "competition_no_completed_tournament");
    } else if (!hooks.active_result()) {
        update_competition_ineligible_status(app, *tournament);
    } else {
        update_competition_status(app);
    }
}

bool is_competition_submit_dialog_ready(QuelvarApp& app) {
    const SubmitHooks hooks = current_hooks(app);
    const std::optional<ordered_json> tournament = hooks.completed_tournament();
    ReadyInputs inputs;
    inputs.pipeline_running = app.competition.competition_submit_in_progress;
    inputs.has_tournament = tournament.has_value();
    inputs.has_active_result = tournament && hooks.active_result().has_value();
    inputs.video_url = app.competition.competition_video_url.get();
    // The blocker is asked for only when nothing is running and there is a result; otherwise
    // blocker_kind keeps its initial value.
    if (!inputs.pipeline_running && inputs.has_active_result) inputs.blocker_kind = hooks.blocker().kind;
    return is_submit_dialog_ready(inputs);
}

void update_competition_submit_dialog_button_state(QuelvarApp& app) {
    if (CompetitionSubmitPresenter* presenter = open_presenter(app)) presenter->refresh_button_state();
}

// With the dialog open the address itself counts towards the status; without it only the general
// status is refreshed.
void on_competition_video_change(QuelvarApp& app) {
    if (open_presenter(app)) {
        refresh_competition_submit_status_context(app);
        return;
    }
    refresh_competition_status_context(app);
}

}  // namespace quelvar::app::competition_submit
