/*
 * Drives the history window from its loading state through its rows to its teardown. populate
 * stores the loaded data and refresh_localization builds the view from it, so a language change
 * can redraw without a new load. A restore click disables the row's button, passes the request to
 * a hook, and finish_restore later settles the row from the stored state. The dialog owns the
 * presenter, and late answers are dropped once the window is closed or gone.
 */
#include "app/screens/competition/competition_history_presenter.h"

#include <algorithm>
#include <optional>


namespace quelvar::app::competition_screen {

namespace ch = ui::competition_history;

void RestoreControls::finish(bool request_open) const {
    if (presenter_) presenter_->finish_restore(submission_id_, request_open);
}

CompetitionHistoryPresenter* CompetitionHistoryPresenter::open(QWidget* root, HistoryHooks hooks) {
    const QString title = hooks.tr ? QString::fromStdString(hooks.tr("competition_history_title", {})) : QString();
    auto* dialog = new ch::CompetitionHistoryDialog(root, title);
    // The dialog is the presenter's QObject parent and deletes it, so the returned pointer must
    // not be deleted or kept past the window's life.
    auto* presenter = new CompetitionHistoryPresenter(root, dialog, std::move(hooks));
    dialog->show_loading(root);
    return presenter;
}

CompetitionHistoryPresenter::CompetitionHistoryPresenter(QWidget* root, ch::CompetitionHistoryDialog* dialog,
                                                         HistoryHooks hooks)
    : QObject(dialog), root_(root), dialog_(dialog), hooks_(std::move(hooks)) {
    // history_presenter_of searches by this name.
    setObjectName(HISTORY_PRESENTER_NAME);
    ch::Callbacks on;
    on.restore = [this](const std::string& id) { on_restore_clicked(id); };
    on.close = [this] { close(); };
    dialog->set_callbacks(std::move(on));
}

competition::RestoreRequestUiState CompetitionHistoryPresenter::ui_state_of(const std::string& submission_id) const {
    if (hooks_.get_competition_restore_request_ui_state) return hooks_.get_competition_restore_request_ui_state(submission_id);
    // Without the hook, the state is worked out from an empty record, as if no request were
    // stored.
    return competition::get_competition_restore_request_ui_state(hooks_.tr, ordered_json());
}

void CompetitionHistoryPresenter::populate(const ordered_json& history, const ordered_json& restore_map,
                                           const ordered_json& strikes) {
    // close only schedules the deletion, so dialog_ can still be set for a moment after closing;
    // closed_ catches a load that arrives then.
    if (!dialog_ || closed_) return;
    history_ = history;
    restore_map_ = restore_map;
    strikes_ = strikes;
    // Set before the call below, which otherwise would stop after the title and draw no rows.
    populated_ = true;
    refresh_localization();
}

void CompetitionHistoryPresenter::refresh_localization() {
    if (!dialog_ || !hooks_.tr) return;
    dialog_->set_title(QString::fromStdString(hooks_.tr("competition_history_title", {})));
    if (!populated_) return;
    const RestoreUiStateOf state_of = [this](const std::string& id) { return ui_state_of(id); };
    ch::HistoryView view = build_competition_history_view(hooks_.tr, history_, restore_map_, strikes_, state_of);
    // A request still on its way keeps its button disabled through a language change.
    for (ch::HistoryRowView& row : view.rows) {
        const std::optional<ch::RestoreControlsView> shown = dialog_->restore_controls(row.submission_id);
        // This only ever turns a button off. One that the rebuilt view already disables stays
        // disabled, even if the shown one was enabled.
        if (row.restore && shown && !shown->button_enabled) row.restore->button_enabled = false;
    }
    // Only the first filling places the window; later ones keep it where the player has it.
    dialog_->set_view(view, dialog_->is_loading() ? root_.data() : nullptr);
}

void CompetitionHistoryPresenter::on_restore_clicked(const std::string& submission_id) {
    if (!dialog_) return;
    const auto shown = std::find_if(dialog_->view().rows.begin(), dialog_->view().rows.end(),
                                    [&](const ch::HistoryRowView& row) { return row.submission_id == submission_id; });
    // An unknown row, a row without restore controls and a disabled button are all ignored, so a
    // second click during a request sends nothing.
    if (shown == dialog_->view().rows.end() || !shown->restore || !shown->restore->button_enabled) return;
    ch::RestoreControlsView waiting = *shown->restore;
    waiting.button_enabled = false;
    // Done before the hook runs, since the hook may finish at once; disabling afterwards would
    // overwrite its result.
    dialog_->set_restore_controls(submission_id, waiting);
    if (!hooks_.request_competition_restore) {
        // With nobody to send the request, the row is settled immediately: the button follows the
        // stored state and the status text stays.
        finish_restore(submission_id, false);
        return;
    }
    hooks_.request_competition_restore(ordered_json{{"id", submission_id}},
                                       RestoreControls(QPointer<CompetitionHistoryPresenter>(this), submission_id));
}

void CompetitionHistoryPresenter::finish_restore(const std::string& submission_id, bool request_open) {
    if (!dialog_) return;
    // Looked up afresh, because the rows may have been replaced since the click.
    const auto shown = std::find_if(dialog_->view().rows.begin(), dialog_->view().rows.end(),
                                    [&](const ch::HistoryRowView& row) { return row.submission_id == submission_id; });
    if (shown == dialog_->view().rows.end() || !shown->restore) return;
    // The state is read at this moment, so the answer has to be stored before finish is called.
    ch::RestoreControlsView controls = restore_controls_view(ui_state_of(submission_id));
    if (!request_open) controls.status_text = shown->restore->status_text;
    dialog_->set_restore_controls(submission_id, controls);
}

void CompetitionHistoryPresenter::bring_forward() {
    if (!is_open()) return;
    // A minimized window still counts as visible, so is_open lets it through; raising alone would
    // not restore it.
    if (dialog_->isMinimized()) dialog_->showNormal();
    dialog_->raise();
    dialog_->activateWindow();
}

void CompetitionHistoryPresenter::close() {
    if (closed_ || !dialog_) return;
    // Set first, so that until the deletion runs a repeated close returns early and is_open says
    // no.
    closed_ = true;
    dialog_->hide();
    // Deleted once the current click has returned: the presenter goes with it.
    dialog_->deleteLater();
}

CompetitionHistoryPresenter* history_presenter_of(QWidget* dialog) {
    if (!dialog) return nullptr;
    return dialog->findChild<CompetitionHistoryPresenter*>(HISTORY_PRESENTER_NAME, Qt::FindDirectChildrenOnly);
}

}  // namespace quelvar::app::competition_screen
