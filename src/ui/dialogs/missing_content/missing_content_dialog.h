#pragma once
// The window that lists what stops a race on this machine: unmet platform requirements as
// lines, and a table of missing or outdated content (type, name, author, issue, version,
// download) with nine rows visible and a scroll bar from ten. Its refresh re-runs the check
// that opened it; the hub decides what that check is and replaces the window with a new one.
#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <QDialog>

#include "services/content/stock.h"
#include "services/whitelist/content_issues.h"

class QPushButton;
class QScrollArea;

namespace quelvar::ui {

inline constexpr int MISSING_CONTENT_COLUMNS = 6;
inline constexpr int MISSING_CONTENT_VISIBLE_ROWS = 9;

// The sizes of one opening, from the measured column widths (logical pixels), the number of
// rows, the main window's width and the available width of the screen.
struct MissingContentLayout {
    bool has_scrollbar = false;
    int table_req_width = 0;
    int max_dialog_width = 0;
    int dialog_width = 0;
    int columns_room = 0;  // the most the columns may take in all for the dialog to stay that wide
    int visible_rows = 0;
    int rows_frame_height = 0;
    int intro_wraplength = 0;
    int header_right_pad = 0;
    int col5_right_pad = 0;
};
MissingContentLayout missing_content_layout(const std::array<int, MISSING_CONTENT_COLUMNS>& col_widths, int row_count,
                                            int root_width, int screen_width = std::numeric_limits<int>::max());

// One body row as shown; `download_url` is empty when the row gets no button.
struct MissingContentRow {
    std::array<std::string, 5> cells;  // type, name, author, issue, version
    std::string download_url;
    std::string unopenable_url;  // an address that is shown as text, never opened
};

// Everything the window shows, already translated.
struct MissingContentView {
    std::string title;
    std::array<std::string, MISSING_CONTENT_COLUMNS> headers;
    std::string download_text;
    std::string close_text;
    std::vector<std::string> intro_lines;
    std::vector<std::string> requirement_lines;
    std::vector<MissingContentRow> rows;
};

// The view of already merged issues; `log` hears of every address that gets no button.
MissingContentView build_missing_content_view(const std::vector<whitelist::ContentIssueRecord>& content_issues,
                                              std::vector<std::string> requirement_lines,
                                              const whitelist::Translate& tr, content::DlcLabels dlc_labels,
                                              const std::function<void(const std::string&)>& log);

struct MissingContentActions {
    std::function<void()> refresh;
    std::function<void()> close;                           // the close button and the close box
    std::function<void(const std::string& url)> open_url;  // only ever given http(s) addresses
};

class MissingContentDialog : public QDialog {
public:
    MissingContentDialog(QWidget* root, MissingContentView view, MissingContentActions actions);

    const std::array<int, MISSING_CONTENT_COLUMNS>& column_widths() const { return col_widths_; }
    const MissingContentLayout& layout_sizes() const { return layout_; }
    QScrollArea* body() const { return body_; }
    QPushButton* refresh_button() const { return refresh_button_; }
    QPushButton* close_button() const { return close_button_; }
    // The download button of each body row, nullptr where the row has none.
    const std::vector<QPushButton*>& download_buttons() const { return download_buttons_; }

    // Escape ends the dialog like the close button, so the hub never holds a hidden window.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MissingContentActions actions_;
    std::array<int, MISSING_CONTENT_COLUMNS> col_widths_{};
    MissingContentLayout layout_;
    QScrollArea* body_ = nullptr;
    QPushButton* refresh_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    std::vector<QPushButton*> download_buttons_;
};

// Runs `callback` unless `refreshing` says one is already running; the flag is down again
// afterwards, also when the callback throws.
void run_guarded_refresh(bool& refreshing, const std::function<void()>& callback);

}  // namespace quelvar::ui
