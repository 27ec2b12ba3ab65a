/*
 * Connects the report window's callbacks to a selection held as labels, and on Send turns those
 * labels back into codes for the hooks. The handlers change the selection and call show, which
 * builds a whole new view from the options and the selection. refresh_localization fills the
 * option lists, so it has to run before the window appears. The presenter is a child of the
 * dialog, so deleting the dialog ends both.
 */
#include "app/screens/competition/competition_report_presenter.h"

#include "services/competition/moderation_requests.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app::competition_screen {

namespace cr = ui::competition_report;

CompetitionReportPresenter* CompetitionReportPresenter::open_competition_report_dialog(QWidget* root,
                                                                                       std::string submission_id,
                                                                                       std::string reporter_channel_id,
                                                                                       ReportHooks hooks) {
    auto* dialog = new cr::CompetitionReportDialog(root);
    auto* presenter =
        new CompetitionReportPresenter(dialog, std::move(submission_id), std::move(reporter_channel_id), std::move(hooks));
    // The constructor leaves the option lists empty; this call fills them and draws the first view
    // before the window is placed.
    presenter->refresh_localization();
    dialog->place_and_show(root);
    return presenter;
}

// The callbacks hold a bare this. Making the dialog the QObject parent keeps the presenter alive
// until the dialog is destroyed.
CompetitionReportPresenter::CompetitionReportPresenter(cr::CompetitionReportDialog* dialog, std::string submission_id,
                                                       std::string reporter_channel_id, ReportHooks hooks)
    : QObject(dialog),
      dialog_(dialog),
      submission_id_(std::move(submission_id)),
      reporter_channel_id_(std::move(reporter_channel_id)),
      hooks_(std::move(hooks)) {
    setObjectName(REPORT_PRESENTER_NAME);
    cr::Callbacks on;
    on.reason = [this](const QString& label) { on_reason_change(label); };
    on.stage = [this](const QString& label) { on_stage_change(label); };
    on.send = [this] { submit_dialog(); };
    on.close = [this] { close_dialog(); };
    dialog->set_callbacks(std::move(on));
}

// dialog_ is a QPointer and turns null once the dialog is gone, so a late call does nothing.
void CompetitionReportPresenter::show() {
    if (dialog_ && hooks_.tr) dialog_->set_view(build_competition_report_view(hooks_.tr, reasons_, stages_, selection_));
}

void CompetitionReportPresenter::refresh_localization() {
    if (!hooks_.tr) return;
    // The picks are kept by code: the labels change with the language.
    const std::string reason = option_code(reasons_, selection_.reason_label);
    const std::string stage = option_code(stages_, selection_.stage_label);
    // The lists may be replaced only after both codes are read, since the old labels are found in
    // the old lists alone. A code that the new lists lack leaves its label empty, as if nothing
    // were picked.
    reasons_ = competition::get_competition_report_reason_options(hooks_.tr);
    stages_ = competition::get_competition_report_stage_options(hooks_.tr);
    const auto label_of = [](const competition::OptionList& options, const std::string& code) {
        for (const auto& [option, label] : options)
            if (option == code) return label;
        return std::string();
    };
    selection_.reason_label = label_of(reasons_, reason);
    selection_.stage_label = label_of(stages_, stage);
    show();
}

void CompetitionReportPresenter::on_reason_change(const QString& label) {
    selection_ = pick_report_reason(selection_, reasons_, stages_, label.toStdString());
    show();
}

// A stage affects nothing else in the selection, so its label is stored as it comes and is matched
// to a code at Send.
void CompetitionReportPresenter::on_stage_change(const QString& label) {
    selection_.stage_label = label.toStdString();
    show();
}

void CompetitionReportPresenter::submit_dialog() {
    // The window lives on until the event loop deletes it; this keeps a second Send from reporting
    // twice.
    if (closed_) return;
    const std::string reason_code = option_code(reasons_, selection_.reason_label);
    const std::string stage_scope = option_code(stages_, selection_.stage_label);
    // A problem comes back as a text key. The window stays open with its picks so that the user
    // can complete them.
    if (const auto problem = competition::report_selection_problem(reason_code, stage_scope)) {
        ui::showinfo(hooks_.tr("competition_title", {}), hooks_.tr(*problem, {}), dialog_.data());
        return;
    }
    // The window goes before the request: the answer comes back as a box and the status line.
    close_dialog();
    // close_dialog leaves the deletion to the event loop through deleteLater, so the hooks and the
    // ids are still valid here.
    if (hooks_.update_competition_leaderboard_status) hooks_.update_competition_leaderboard_status("competition_report_sending");
    if (hooks_.submit_competition_report_async)
        hooks_.submit_competition_report_async(submission_id_, reporter_channel_id_, reason_code, stage_scope);
}

void CompetitionReportPresenter::close_dialog() {
    if (closed_ || !dialog_) return;
    // Set before hide, so that a close callback raised by the hiding would return at once.
    closed_ = true;
    dialog_->hide();
    dialog_->deleteLater();
}

}  // namespace quelvar::app::competition_screen
