#pragma once
// The application side of the competition submit dialog: opening it when there is something to
// submit, its status line and submit button kept in step with the hub's state, the video
// address the hub keeps across openings, the checks of a Submit press, and the close. What it
// needs of operations that live elsewhere on the hub comes through SubmitHooks. The presenter
// lives as the window's child and goes with it. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include "app/screens/competition/competition_submit_rules.h"
#include "ui/dialogs/competition_submit/competition_submit_dialog.h"

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::app::competition_submit {

inline constexpr const char* PRESENTER_NAME = "competition_submit_presenter";

struct SubmitHooks {
    // The finished competition tournament, and its result when that result may be submitted.
    std::function<std::optional<ordered_json>()> completed_tournament;
    std::function<std::optional<ordered_json>()> active_result;
    std::function<bool()> already_submitted;
    std::function<std::optional<ordered_json>(const std::string& mode_id, const std::string& preset_id)>
        record_for_mode;
    std::function<bool(const ordered_json& candidate, const ordered_json& reference)> is_result_better;
    std::function<Blocker()> blocker;
    std::function<void()> request_access_check;
    // Starts sending the result; the submission sets and clears `competition_submit_in_progress`.
    std::function<void()> start_submission;
};

// The hooks as the hub answers them.
SubmitHooks hub_submit_hooks(QuelvarApp& app);

class CompetitionSubmitPresenter : public QObject {
public:
    // Builds the dialog over the main window, shows the hub's state in it and shows it modal.
    // The hub's `competition_submit_dialog` holds the window from the start.
    static CompetitionSubmitPresenter* build(QuelvarApp& app, SubmitHooks hooks);

    ui::competition_submit::CompetitionSubmitDialog* dialog() const { return dialog_; }
    const SubmitHooks& hooks() const { return hooks_; }

    // The status line as the hub's dialog line stands, with the title and the button again.
    void show_status();
    void refresh_status_context();
    void refresh_button_state();
    void submit_from_dialog();
    // The field stops following the hub's address.
    void detach_video_entry();
    // Tears the window down and clears every reference the hub holds to it; safe to repeat.
    void close();

private:
    CompetitionSubmitPresenter(QuelvarApp& app, ui::competition_submit::CompetitionSubmitDialog* dialog,
                               SubmitHooks hooks);
    void wire();
    void show_texts();

    QuelvarApp& app_;
    QPointer<ui::competition_submit::CompetitionSubmitDialog> dialog_;
    SubmitHooks hooks_;
    int video_url_watch_ = 0;
    bool closed_ = false;
};

// The presenter of the open dialog; null when none is open.
CompetitionSubmitPresenter* open_presenter(const QuelvarApp& app);
// The open dialog's hooks, else the hub's.
SubmitHooks current_hooks(QuelvarApp& app);

// The hub's operations of the dialog and its status texts.
void open_competition_submit_dialog(QuelvarApp& app, SubmitHooks hooks);
void close_competition_submit_dialog(QuelvarApp& app);
void submit_competition_result_from_dialog(QuelvarApp& app);
void detach_competition_video_entry_variable(QuelvarApp& app);
// The one writer of the status lines: an explicit text wins over the key's translation, the key
// still decides whether it may reach the screen line.
void update_competition_status(QuelvarApp& app, const std::string& key = {},
                               const std::optional<std::string>& text = std::nullopt, const Fields& fields = {});
void update_competition_ineligible_status(QuelvarApp& app, const ordered_json& tournament);
void refresh_competition_submit_status_context(QuelvarApp& app);
void refresh_competition_status_context(QuelvarApp& app);
bool is_competition_submit_dialog_ready(QuelvarApp& app);
void update_competition_submit_dialog_button_state(QuelvarApp& app);
void on_competition_video_change(QuelvarApp& app);

}  // namespace quelvar::app::competition_submit
