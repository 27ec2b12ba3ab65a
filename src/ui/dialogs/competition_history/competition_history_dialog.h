#pragma once
// The competition history window: first a small loading window ("..."), then the channel's
// submissions (each with its outcome, its reasons and, for a hidden one that may be restored,
// a restore button with its status line), the channel's strikes and a close button. It shows the
// view record it is given and reports the restore and close clicks; sizes come from the widgets'
// own size hints, so a long reason grows its row while the window keeps its width. Main thread
// only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quelvar::ui::competition_history {

inline constexpr const char* DIALOG_NAME = "competition_history_dialog";
inline constexpr const char* LOADING_LABEL = "competition_history_loading";
inline constexpr const char* HISTORY_LIST = "competition_history_list";
inline constexpr const char* EMPTY_LABEL = "competition_history_empty";
inline constexpr const char* STRIKES_TITLE = "competition_history_strikes_title";
inline constexpr const char* STRIKES_EMPTY_LABEL = "competition_history_strikes_empty";
inline constexpr const char* CLOSE_BUTTON = "competition_history_close";
// A row's widgets are named after the row's submission id: "competition_history_restore_<id>".
QString restore_button_name(const std::string& submission_id);
QString restore_status_name(const std::string& submission_id);

// The unscaled bounds the window keeps: the list's width and the height past which it scrolls,
// the window's least width and greatest height, and the size of the loading window.
inline constexpr int LIST_WIDTH = 620;
inline constexpr int LIST_MAX_HEIGHT = 260;
inline constexpr int LIST_MIN_HEIGHT = 20;
inline constexpr int MIN_WIDTH = 500;
inline constexpr int MAX_HEIGHT = 680;
inline constexpr int LOADING_WIDTH = 500;
inline constexpr int LOADING_HEIGHT = 80;

struct RestoreControlsView {
    QString status_text;  // empty: no status line
    QString button_text;
    bool button_enabled = true;
    bool operator==(const RestoreControlsView&) const = default;
};

struct HistoryRowView {
    std::string submission_id;
    QString title;             // mode | score pts | status
    QString rejection_reason;  // empty: no line
    QString hidden_reason;     // empty: no line
    std::optional<RestoreControlsView> restore;  // a hidden submission the backend may restore
    bool operator==(const HistoryRowView&) const = default;
};

struct StrikeRowView {
    QString reason;
    QString meta;         // status | created | expires ...
    bool active = false;  // a strike in force reads red
    bool operator==(const StrikeRowView&) const = default;
};

struct Texts {
    QString title, empty, strikes_title, strikes_empty, close;
    bool operator==(const Texts&) const = default;
};

struct HistoryView {
    Texts texts;
    std::vector<HistoryRowView> rows;  // newest first
    std::vector<StrikeRowView> strikes;
    bool operator==(const HistoryView&) const = default;
};

struct Callbacks {
    std::function<void(const std::string& submission_id)> restore;
    std::function<void()> close;
};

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
    QPushButton* restore_button(const std::string& submission_id) const;
    QLabel* restore_status(const std::string& submission_id) const;
    QPushButton* close_button() const { return close_button_; }

protected:
    void closeEvent(class QCloseEvent* event) override;
    void reject() override;

private:
    void build_content();
    void fill_rows();
    void fill_strikes();
    void fit_list();
    void fit_window(QWidget* root);

    Callbacks callbacks_;
    HistoryView view_;
    QWidget* loading_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* content_layout_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* rows_box_ = nullptr;
    QVBoxLayout* rows_layout_ = nullptr;
    QLabel* strikes_title_ = nullptr;
    QWidget* strikes_box_ = nullptr;
    QVBoxLayout* strikes_layout_ = nullptr;
    QPushButton* close_button_ = nullptr;
};

}  // namespace quelvar::ui::competition_history
