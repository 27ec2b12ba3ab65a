#pragma once
// The application side of the history window: it opens the window in its loading state, fills
// it from the reconciled history when the load hands over, and turns a restore click into the
// restore request with the row's controls. A request's finish and the load's hand-over may come
// after the player closed the window: both reach it through a QPointer and then change nothing.
// It lives as the window's child and goes with it. Main thread only.
#include <functional>
#include <string>

#include <QObject>
#include <QPointer>

#include <nlohmann/json.hpp>

#include "app/screens/competition/competition_history_rules.h"
#include "ui/dialogs/competition_history/competition_history_dialog.h"

namespace quelvar::app::competition_screen {

class CompetitionHistoryPresenter;

// The restore button and status line of one history row, as the request's finish reaches them.
class RestoreControls {
public:
    RestoreControls(QPointer<CompetitionHistoryPresenter> presenter, std::string submission_id)
        : presenter_(std::move(presenter)), submission_id_(std::move(submission_id)) {}
    const std::string& submission_id() const { return submission_id_; }
    // The window is still open.
    bool alive() const { return !presenter_.isNull(); }
    // Its presenter while the window is open; null once it went.
    CompetitionHistoryPresenter* presenter() const { return presenter_.data(); }
    // The answer was handled and stored: the button shows what the stored request now says and,
    // when a request is now open on the backend (sent, or one was already there), so does the
    // status line; after any other failure the status line keeps its text.
    void finish(bool request_open) const;

private:
    QPointer<CompetitionHistoryPresenter> presenter_;
    std::string submission_id_;
};

struct HistoryHooks {
    competition::Translate tr;
    RestoreUiStateOf get_competition_restore_request_ui_state;
    // Sends the restore request of `record` ({"id": the submission id}); the button is disabled
    // until it calls `controls.finish`, which it must do once, whatever the answer.
    std::function<void(const ordered_json& record, RestoreControls controls)> request_competition_restore;
};

inline constexpr const char* HISTORY_PRESENTER_NAME = "competition_history_presenter";

class CompetitionHistoryPresenter : public QObject {
public:
    // The loading window over `root`, shown modal; the caller starts the load.
    static CompetitionHistoryPresenter* open(QWidget* root, HistoryHooks hooks);

    ui::competition_history::CompetitionHistoryDialog* dialog() const { return dialog_; }
    // The load's hand-over once the history was reconciled: the rows replace the loading label.
    void populate(const ordered_json& history, const ordered_json& restore_map, const ordered_json& strikes);
    void refresh_localization();
    // Neither closed by its button nor by the window's own control.
    bool is_open() const { return dialog_ && !closed_ && dialog_->isVisible(); }
    // Raised and given the focus: asked for again while it is open.
    void bring_forward();
    // Tears the window down; safe to repeat.
    void close();

private:
    friend class RestoreControls;
    CompetitionHistoryPresenter(QWidget* root, ui::competition_history::CompetitionHistoryDialog* dialog,
                                HistoryHooks hooks);
    void on_restore_clicked(const std::string& submission_id);
    void finish_restore(const std::string& submission_id, bool request_open);
    competition::RestoreRequestUiState ui_state_of(const std::string& submission_id) const;

    QPointer<QWidget> root_;
    QPointer<ui::competition_history::CompetitionHistoryDialog> dialog_;
    HistoryHooks hooks_;
    ordered_json history_ = ordered_json::array();
    ordered_json restore_map_ = ordered_json::object();
    ordered_json strikes_ = ordered_json::array();
    bool populated_ = false;
    bool closed_ = false;
};

// The presenter of an open history window; null for any other widget.
CompetitionHistoryPresenter* history_presenter_of(QWidget* dialog);

}  // namespace quelvar::app::competition_screen
