#pragma once
// The small modal window shown while a content list is built: a title, a line of text, a
// progress bar, and an OK button that appears, in place of the bar, once the result is known.
// It knows nothing of the build: its owner feeds it progress and the result text. A result too
// large for the screen (an error quoting a path or a mod's text) wraps and scrolls instead.
#include <functional>
#include <optional>
#include <string>

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSize>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QWidget;

namespace quelvar::ui {

// Where the popup goes: at least 440 x 180 (scaled), its content plus a margin otherwise;
// centred over `parent` (its client area on the screen) when there is one that is laid out,
// else centred on `screen`. Its corner is never left of or above the parent's or the screen's
// (the halves round down); nothing keeps it on the screen.
QRect sync_popup_geometry(QSize requested, const std::optional<QRect>& parent, const QRect& screen);

struct SyncPopupTexts {
    std::string title;
    std::string scanning;
    std::string ok;
};

class SyncPopup : public QDialog {
public:
    // Built hidden; `on_ok` runs once, when OK is pressed or the finished popup is closed.
    SyncPopup(QWidget* parent, const SyncPopupTexts& texts, std::function<void()> on_ok);

    QLabel* label() const { return label_; }
    // Shows the result in place of the label when the label would not fit on the screen.
    QTextEdit* long_text() const { return long_text_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* ok_button() const { return ok_button_; }
    bool finished() const { return finished_; }

    // The bar's share, 0.0 to 1.0.
    double fraction() const;
    void set_fraction(double fraction);
    // `progress` items of `total`; a total of 0 leaves the bar as it is.
    void show_progress(std::size_t progress, std::size_t total);
    // The result text in place of the bar, OK shown and enabled, the popup placed again.
    void show_result(const std::string& text);

    // Sizes the popup to its content and centres it over its parent (or the screen), inside the
    // available geometry of the screen it opens on.
    void place();

    // Escape: ignored until the result is shown, then the same as OK.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void press_ok();
    // The text in the label when it fits what `area` leaves it, else wrapped in the long text's
    // panel, as wide and high as that room allows.
    void fit_text_to(const QRect& area);

    std::function<void()> on_ok_;
    QPointer<QWidget> owner_;
    QLabel* label_ = nullptr;
    QWidget* long_holder_ = nullptr;
    QTextEdit* long_text_ = nullptr;
    QWidget* bar_holder_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QWidget* ok_holder_ = nullptr;
    QPushButton* ok_button_ = nullptr;
    bool finished_ = false;
    bool ok_pressed_ = false;
};

}  // namespace quelvar::ui
