#pragma once
// The application side of the report window: it offers the reason and stage options, applies the
// whole-run rule as reasons are picked, and on Send closes the window, sets the leaderboard status
// line and hands the report to its worker. It lives as the window's child and goes with it.
// Main thread only.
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
    // Starts the report's worker; its answer goes to the report's finish on the main thread.
    std::function<void(const std::string& submission_id, const std::string& reporter_channel_id,
                       const std::string& reason_code, const std::string& stage_scope)>
        submit_competition_report_async;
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
    void refresh_localization();
    void on_reason_change(const QString& label);
    void on_stage_change(const QString& label);
    void submit_dialog();
    // Nothing is sent; safe to repeat.
    void close_dialog();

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
};

}  // namespace quelvar::app::competition_screen
