#pragma once
// The overlay set-up screen, the only content of the window while the overlay's layout has not
// been set up: a title, the example picture (or a notice that it is missing), the instructions
// in the rules markup, the status line, the success line and the buttons (set up, done, and the
// developer skip). It shows what it is given and reports clicks and the widths its parts get;
// the presenter decides texts, sizes and the picture. Main thread only.
#include <functional>
#include <string_view>

#include <QFrame>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace quelvar::ui {
class Panel;
}

namespace quelvar::ui::overlay_setup {

// Unscaled logical pixels of the layout.
inline constexpr int TITLE_FONT_SIZE = 17;
inline constexpr int NOTICE_FONT_SIZE = 11;
inline constexpr int STATUS_FONT_SIZE = 12;
inline constexpr int SUCCESS_FONT_SIZE = 14;
inline constexpr int BUTTON_FONT_SIZE = 13;
// The instructions' font before the asset scale and the OS DPI grow it.
inline constexpr int DESCRIPTION_FONT_SIZE = 16;
inline constexpr int BUTTON_HEIGHT = 28;
inline constexpr int MAIN_BUTTON_WIDTH = 144;
inline constexpr int SKIP_BUTTON_WIDTH = 150;
inline constexpr int BUTTON_GAP = 9;
// The status line's wrap length until the instructions' panel reports its width.
inline constexpr int INITIAL_STATUS_WRAP = 720;

// The texts and the look. In the saved look the success line and the done button show.
struct OverlaySetupView {
    QString title;
    QString setup_label;
    QString done_label;
    QString success_text;
    QString skip_label;  // shown only by a screen built with the skip button
    bool saved = false;
    bool operator==(const OverlaySetupView&) const = default;
};

class OverlaySetupScreen : public QFrame {
public:
    // Without `with_skip_button` the screen has no skip button at all.
    OverlaySetupScreen(QWidget* parent, bool with_skip_button);

    // Writes only what differs from what is shown.
    void show_view(const OverlaySetupView& view);
    const OverlaySetupView& view() const { return view_; }

    // The instructions in the rules markup; false (nothing rewritten) when the text is the one
    // shown already.
    bool set_description(const QString& marked_up);
    const QString& description_source() const { return description_source_; }
    // The instructions' regular font, `pixel_size` device-independent pixels high.
    void set_description_font(int pixel_size);
    int description_font_pixels() const { return description_font_pixels_; }
    // Width of `text` in the instructions' regular font, device pixels. A text measured before
    // in the same font is answered from memory: a fit at a width next to the last one asks for
    // nearly the same lines again.
    int measure_description(const QString& text) const;
    // How many texts were measured for real.
    int description_measurements() const { return description_measurements_; }
    // The instructions' own width in device pixels; 0 before they were laid out.
    int description_device_width() const;
    // The instructions' height in lines of their font.
    void set_description_lines(int lines);
    int description_lines() const { return description_lines_; }

    void set_status(const QString& text);
    // The status line wraps at most this wide (device-independent pixels).
    void set_status_wrap_width(int width);

    // The picture (its size in device-independent pixels comes from its device pixel ratio), or
    // the notice in its place.
    void show_example_picture(const QPixmap& picture);
    void show_example_notice(const QString& text);
    bool example_picture_shown() const { return picture_shown_; }

    void set_on_setup(std::function<void()> callback) { on_setup_ = std::move(callback); }
    void set_on_done(std::function<void()> callback) { on_done_ = std::move(callback); }
    void set_on_skip(std::function<void()> callback) { on_skip_ = std::move(callback); }
    // Every new size of the instructions' panel and of the picture's frame, their width in
    // device pixels.
    void set_on_details_resized(std::function<void(int device_width)> callback) {
        on_details_resized_ = std::move(callback);
    }
    void set_on_example_frame_resized(std::function<void(int device_width)> callback) {
        on_example_frame_resized_ = std::move(callback);
    }

    QLabel* title_label() const { return title_; }
    QWidget* example_frame() const { return example_frame_; }
    QLabel* example_label() const { return example_label_; }
    ::quelvar::ui::Panel* details() const { return details_; }
    QTextEdit* description_text() const { return description_; }
    QLabel* status_label() const { return status_; }
    QLabel* success_label() const { return success_; }
    QPushButton* setup_button() const { return setup_button_; }
    QPushButton* done_button() const { return done_button_; }
    QPushButton* skip_button() const { return skip_button_; }  // null without the skip button

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(bool with_skip_button);
    void place_skip_button();
    int device_px(int width) const;

    QLabel* title_ = nullptr;
    QWidget* example_frame_ = nullptr;
    QLabel* example_label_ = nullptr;
    ::quelvar::ui::Panel* details_ = nullptr;
    QTextEdit* description_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* success_ = nullptr;
    QWidget* buttons_row_ = nullptr;
    QPushButton* setup_button_ = nullptr;
    QPushButton* done_button_ = nullptr;
    QPushButton* skip_button_ = nullptr;

    OverlaySetupView view_;
    bool view_shown_ = false;
    QString description_source_;
    bool description_set_ = false;
    int description_font_pixels_ = 0;
    mutable QHash<QString, int> description_widths_;
    mutable int description_measurements_ = 0;
    int description_lines_ = 0;
    bool description_laid_out_ = false;
    bool picture_shown_ = false;

    std::function<void()> on_setup_;
    std::function<void()> on_done_;
    std::function<void()> on_skip_;
    std::function<void(int)> on_details_resized_;
    std::function<void(int)> on_example_frame_resized_;
};

}  // namespace quelvar::ui::overlay_setup
