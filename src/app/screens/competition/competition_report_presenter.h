#pragma once
// The application side of the report window: it offers the reason and stage options, applies the
// whole-run rule as reasons are picked, and on Send sets the leaderboard status line and hands
// the report to its worker, Send held disabled until the answer: a report that went through
// closes the window, any other answer gives Send back. It lives as the window's child and goes
// with it. Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include <QObject>
#include <QPointer>

#include "app/screens/competition/competition_report_rules.h"
#include "ui/dialogs/competition_report/competition_report_dialog.h"

namespace quelvar::app::competition_screen {

struct ReportHooks {
    competition::Translate tr;
    std::function<void(std::string_view key)> update_competition_leaderboard_status;
    // Starts the report's worker. Its answer comes back on the main thread to `answered` (whether
    // the report went through) while `window` is still there, before the status line and the box.
    std::function<void(const std::string& submission_id, const std::string& reporter_channel_id,
                       const std::string& reason_code, const std::string& stage_scope, QWidget* window,
                       std::function<void(bool success)> answered)>
        submit_competition_report;
};

inline constexpr const char* REPORT_PRESENTER_NAME = "competition_report_presenter";

class CompetitionReportPresenter : public QObject {
public:
    // Builds the window over `root` with nothing picked and shows it modal.
    static CompetitionReportPresenter* open_competition_report_dialog(QWidget* root, std::string submission_id,
                                                                      std::string reporter_channel_id,
                                                                      ReportHooks hooks);

    ui::competition_report::CompetitionReportDialog* dialog() const { return dialog_; }
    const ReportSelection& selection() const { return selection_; }
    // Neither closed nor on its way out.
    bool is_open() const { return !closed_ && dialog_; }
    bool is_sending() const { return sending_; }
    void refresh_localization();
    void on_reason_change(const QString& label);
    void on_stage_change(const QString& label);
    void submit_dialog();
    // Nothing is sent; safe to repeat. A report already on its way still gets its answer.
    void close_dialog();
    // The answer of the report this window sent.
    void finish_sending(bool success);

private:
    CompetitionReportPresenter(ui::competition_report::CompetitionReportDialog* dialog, std::string submission_id,
                               std::string reporter_channel_id, ReportHooks hooks);
    void show();

    QPointer<ui::competition_report::CompetitionReportDialog> dialog_;
    std::string submission_id_;
    std::string reporter_channel_id_;
    ReportHooks hooks_;
    competition::OptionList reasons_;
    competition::OptionList stages_;
    ReportSelection selection_;
    bool closed_ = false;
    bool sending_ = false;
};

}  // namespace quelvar::app::competition_screen
