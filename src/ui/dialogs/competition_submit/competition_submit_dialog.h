#pragma once
// The window in which the player hands in the finished competition tournament: one status line
// saying what is still missing, the video link field, and Submit / Close. It shows what it is
// given and reports the player's edits and clicks through callbacks; values set by code report
// nothing. It cannot be resized by the player; a status text that wraps onto more lines makes it
// taller at the next idle moment, never wider and never shorter, and never past the screen: a
// status too long for what the screen leaves scrolls in its line. Closing it (title bar, Escape,
// Close) is only reported: the application decides and destroys it. Main thread only.
#include <functional>

#include <QDialog>
#include <QLineEdit>
#include <QString>

class QLabel;
class QPushButton;

namespace quelvar::ui::competition_submit {

namespace competition_submit_dialog {
class StatusArea;
}

inline constexpr int STATUS_WIDTH = 560;
inline constexpr const char* DIALOG_NAME = "competition_submit_dialog";
inline constexpr const char* STATUS_LABEL = "competition_submit_status_label";
inline constexpr const char* VIDEO_FRAME = "competition_video_frame";
inline constexpr const char* VIDEO_CAPTION = "lbl_competition_video";
inline constexpr const char* VIDEO_ENTRY = "entry_competition_video";
inline constexpr const char* SUBMIT_BUTTON = "competition_submit_button";
inline constexpr const char* CLOSE_BUTTON = "competition_submit_close_button";

struct Texts {
    QString title, caption, submit, close;
};

struct Callbacks {
    std::function<void(const QString&)> video_edited;  // every change the player makes, pastes included
    std::function<void()> submit;
    std::function<void()> close;
};

// The video link field: every paste key (Control with the V key under any layout, Shift+Insert)
// pastes once, over the selection when there is one; a clipboard without text changes nothing.
class VideoLinkEntry : public QLineEdit {
public:
    explicit VideoLinkEntry(QWidget* parent = nullptr);
    void paste_clipboard();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class CompetitionSubmitDialog : public QDialog {
public:
    explicit CompetitionSubmitDialog(QWidget* parent);
    ~CompetitionSubmitDialog() override;

    void set_callbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    void set_texts(const Texts& texts);
    // A changed text asks for the growth check once the event loop is idle again.
    void set_status(const QString& text);
    void set_video_url(const QString& text);
    void set_submit_ready(bool ready);
    // Sizes the window to its content, centres it over `root`, shows it modal and gives the
    // video field the focus.
    void place_and_show(QWidget* root);
    // Brings the open window forward with the focus in the video field.
    void bring_forward();
    void focus_video_entry();
    // Makes the shown window as tall as its content asks, keeping its width and top-left corner.
    void grow_if_needed();

    QLabel* status_label() const { return status_; }
    // The frame the status line scrolls in once it is higher than the screen leaves it.
    QWidget* status_area() const;
    VideoLinkEntry* video_entry() const { return entry_; }
    QPushButton* submit_button() const { return submit_button_; }
    QPushButton* close_button() const { return close_button_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    int wanted_height() const;
    // Bounds the status line by what `area` (the screen's available geometry) leaves beside the
    // rest of the window at the status line's width.
    void bound_status_to(const QRect& area);

    Callbacks callbacks_;
    QLabel* status_ = nullptr;
    competition_submit_dialog::StatusArea* status_area_ = nullptr;
    QLabel* caption_ = nullptr;
    VideoLinkEntry* entry_ = nullptr;
    QPushButton* submit_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    bool growth_pending_ = false;
};

}  // namespace quelvar::ui::competition_submit
