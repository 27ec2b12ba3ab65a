// The competition's status lines: which line a text goes to, and after every write the
// competition screen's controls and the open dialog's button brought up to date. The screen's
// controls are found by name under the main window each time and skipped when it has none.
#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <QWidget>

#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_submit_presenter.h"
#include "services/competition/moderation_texts.h"

namespace quelvar::app {
namespace quelvar_app_competition_status {

QWidget* screen_control(const QuelvarApp& app, const char* name) {
    QWidget* root = app.threads.root.data();
    return root ? root->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

void set_enabled(const QuelvarApp& app, const char* name, bool enabled) {
    if (QWidget* control = screen_control(app, name)) {
        if (control->isEnabled() != enabled) control->setEnabled(enabled);
    }
}

// The texts a running submission shows as it goes from step to step.
bool is_submission_stage(std::string_view key) {
    return key == "competition_status_validating_video" || key == "competition_status_checking_server" ||
           key == "competition_status_sending";
}

}  // namespace quelvar_app_competition_status

namespace status_here = quelvar_app_competition_status;

void CompetitionModeMixin::update_competition_status(std::string_view key,
                                                     const std::map<std::string, std::string>& fields,
                                                     const std::optional<std::string>& text) {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    c.competition_status_last = {std::string(key), fields, text};
    if (c.competition_submit_in_progress && status_here::is_submission_stage(key))
        c.competition_submit_stage_key = std::string(key);
    std::map<std::string, std::string> shown_fields = fields;
    // A ban carries the server's reason code; the player reads its text.
    if (key == "competition_status_channel_banned") {
        const auto reason = fields.find("reason");
        shown_fields["reason"] = competition::get_competition_ban_reason_display(
            [&app](std::string_view k, const std::map<std::string, std::string>& f) { return app.tr(k, f); },
            reason == fields.end() ? std::string() : reason->second);
    }
    shown_fields = competition_submit::shown_status_fields(std::move(shown_fields));
    const std::string shown = text ? *text : (key.empty() ? std::string() : app.tr(key, shown_fields));
    competition_submit::CompetitionSubmitPresenter* presenter = competition_submit::open_presenter(app);
    const competition_submit::StatusLines lines = competition_submit::route_status(key, shown, presenter != nullptr);
    c.competition_status_submit.set(lines.dialog);
    c.competition_status_main.set(lines.screen);
    // The dialog's line, its title again, and its room for a longer text once the loop is idle.
    if (presenter) presenter->show_status();

    update_competition_submit_button_state();
    status_here::set_enabled(app, "btn_competition_generate_test",
                             !app.tournament.tournament_started && !app.tournament.awaiting_race_result);
    update_competition_submit_dialog_button_state();
    if (app.mode_screens.refresh_custom_tk_competition_frame)
        app.mode_screens.refresh_custom_tk_competition_frame("submission", false);
}

void CompetitionModeMixin::update_competition_submit_button_state() {
    const QuelvarApp& app = self();
    if (!status_here::screen_control(app, "btn_competition_submit")) return;
    status_here::set_enabled(
        app, "btn_competition_submit",
        !get_active_competition_result().is_null() && !is_current_preset_result_already_submitted() &&
            app.competition.competition_leaderboard_last_error_key != "competition_status_maintenance");
}

void CompetitionModeMixin::set_competition_leaderboard_last_error(const std::string& key) {
    std::string& stored = self().competition.competition_leaderboard_last_error_key;
    if (stored == key) return;
    const auto is_maintenance = [](const std::string& k) { return k == "competition_status_maintenance"; };
    const bool maintenance_changed = is_maintenance(stored) != is_maintenance(key);
    stored = key;
    // No status write need follow the end of a maintenance: Submit is brought up to date here.
    if (key.empty()) update_competition_submit_button_state();
    // A dialog left ready to send when a load then learnt of the maintenance kept its Submit lit.
    if (maintenance_changed) refresh_competition_submit_status_context();
}

void CompetitionModeMixin::refresh_competition_submit_status_context() {
    competition_submit::refresh_competition_submit_status_context(self());
}

void CompetitionModeMixin::update_competition_leaderboard_status(std::string_view key,
                                                                 const std::map<std::string, std::string>& fields) {
    QuelvarApp& app = self();
    app.competition.competition_leaderboard_status.set(key.empty() ? std::string() : app.tr(key, fields));
    if (auto* label = qobject_cast<QLabel*>(status_here::screen_control(app, "lbl_competition_leaderboard_status")))
        label->setText(QString::fromStdString(app.competition.competition_leaderboard_status.get()));
    if (app.mode_screens.refresh_custom_tk_competition_frame)
        app.mode_screens.refresh_custom_tk_competition_frame("status", false);
}

void QuelvarApp::update_competition_access_state() {
    // Every preset takes part in the competition, so only a running race holds a control back.
    status_here::set_enabled(*this, "btn_competition_refresh", true);
    status_here::set_enabled(*this, "btn_competition_generate_test",
                             !tournament.tournament_started && !tournament.awaiting_race_result);
    status_here::set_enabled(*this, "btn_competition_reset_channel", true);
    update_competition_user_display();
    update_competition_history_button();
    update_competition_view_buttons();
    update_competition_mode_buttons();
    sync_competition_leaderboard_notebook();
    update_competition_section_layout();
    if (tournament.main_menu_mode == "competition") refresh_competition_status_context();
    update_competition_summary();
    update_competition_submission_status();
    update_competition_leaderboard_table();
}

}  // namespace quelvar::app
