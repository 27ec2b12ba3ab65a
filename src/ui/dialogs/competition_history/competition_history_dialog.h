#pragma once
// The competition history window: first a small loading window ("..."), then the channel's
// submissions (each with its outcome, its reasons and, for a hidden one that may be restored,
// a restore button with its status line), the channel's strikes and a close button. It shows the
// view record it is given and reports the restore and close clicks; sizes come from the widgets'
// own size hints, so a long reason grows its row while the window keeps its width. Each
// submission and each strike is one row that paints itself, so hundreds of them show at about
// the cost of a plain table. The strikes scroll in the height the window's bound leaves them,
// each row whole. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "ui/dialogs/competition_history/competition_history_view.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quelvar::ui::competition_history {

class HistoryRow;
class StrikeRow;

inline constexpr const char* DIALOG_NAME = "competition_history_dialog";
inline constexpr const char* LOADING_LABEL = "competition_history_loading";
inline constexpr const char* HISTORY_LIST = "competition_history_list";
inline constexpr const char* EMPTY_LABEL = "competition_history_empty";
inline constexpr const char* STRIKES_TITLE = "competition_history_strikes_title";
inline constexpr const char* STRIKES_EMPTY_LABEL = "competition_history_strikes_empty";
inline constexpr const char* STRIKES_LIST = "competition_history_strikes_list";
inline constexpr const char* CLOSE_BUTTON = "competition_history_close";
// A row is named after its submission id: "competition_history_row_<id>".
QString history_row_name(const std::string& submission_id);

// The unscaled bounds the window keeps: the list's width and the height past which it scrolls,
// the window's least width and greatest height, and the size of the loading window.
inline constexpr int LIST_WIDTH = 620;
inline constexpr int LIST_MAX_HEIGHT = 260;
inline constexpr int LIST_MIN_HEIGHT = 20;
inline constexpr int MIN_WIDTH = 500;
inline constexpr int MAX_HEIGHT = 680;
inline constexpr int LOADING_WIDTH = 500;
inline constexpr int LOADING_HEIGHT = 80;

class CompetitionHistoryDialog : public QDialog {
public:
    // Built in its loading state, hidden; show_loading() places and shows it.
    explicit CompetitionHistoryDialog(QWidget* parent, const QString& title);
    ~CompetitionHistoryDialog() override;

    void set_callbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    void set_title(const QString& title);
    // The loading window, centred over `root` and shown modal.
    void show_loading(QWidget* root);
    // Replaces the loading label with the content (the first time) or the rows that differ, then
    // sizes the window from its content and centres it over `root` (null: where it is).
    void set_view(const HistoryView& view, QWidget* root);
    // One row's restore controls, changed in place; false when no row has that id.
    bool set_restore_controls(const std::string& submission_id, const RestoreControlsView& controls);

    bool is_loading() const { return content_ == nullptr; }
    const HistoryView& view() const { return view_; }
    QScrollArea* history_list() const { return list_; }
    // The rows as shown, top to bottom; the row of a submission, null when none shows it.
    const std::vector<HistoryRow*>& history_rows() const { return history_rows_; }
    HistoryRow* history_row(const std::string& submission_id) const;
    const std::vector<StrikeRow*>& strike_rows() const { return strike_rows_; }
    QScrollArea* strikes_list() const { return strikes_list_; }
    // What a row's restore controls show; none when the row has none or no row has that id.
    std::optional<RestoreControlsView> restore_controls(const std::string& submission_id) const;
    QPushButton* close_button() const { return close_button_; }

protected:
    void closeEvent(class QCloseEvent* event) override;
    void reject() override;

private:
    void build_content();
    void fill_rows();
    void fill_strikes();
    void fit_list();
    bool fit_strikes(int excess, int width);
    void fit_window(QWidget* root);

    Callbacks callbacks_;
    HistoryView view_;
    QWidget* loading_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* content_layout_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* rows_box_ = nullptr;
    QVBoxLayout* rows_layout_ = nullptr;
    QWidget* empty_holder_ = nullptr;
    QLabel* empty_label_ = nullptr;
    std::vector<HistoryRow*> history_rows_;
    QLabel* strikes_title_ = nullptr;
    QScrollArea* strikes_list_ = nullptr;
    QWidget* strikes_box_ = nullptr;
    QVBoxLayout* strikes_layout_ = nullptr;
    QLabel* strikes_empty_label_ = nullptr;
    std::vector<StrikeRow*> strike_rows_;
    QPushButton* close_button_ = nullptr;
};

}  // namespace quelvar::ui::competition_history
