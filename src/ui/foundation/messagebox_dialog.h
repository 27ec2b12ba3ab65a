#pragma once
// The themed modal window behind the message-box functions: the kind's glyph, a read-only body
// of marked-up text and a centred row of buttons. The constructor builds and places it, still
// hidden; show_box() shows it and returns at once. The answer arrives later, exactly once,
// through on_close, whichever way the window ends (a box never shown answers its default when
// it is destroyed). Widgets: main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;
class QTextEdit;

namespace quelvar::ui {

enum class BoxKind { info, warning, error, question, celebrate };

// The answers of the box functions: the notices' "ok", a question's true (yes) and false (no),
// and none for yes/no/cancel dismissed or cancelled.
enum class BoxResult { none, ok, yes, no };

enum class ButtonStyle { primary, gray };

struct BoxButton {
    QString label;
    BoxResult value = BoxResult::none;
    ButtonStyle style = ButtonStyle::gray;
};

struct BoxKindLook {
    QString glyph;
    std::string_view colour;  // a theme colour token
};
BoxKindLook box_kind_look(BoxKind kind);

// The sound file a box of this kind plays as it opens; empty for none.
std::string_view popup_sound_file(BoxKind kind);
// Plays it under the popup alias; never fails.
void play_popup_sound(BoxKind kind);

// Button labels: the application installs its translator once at start-up; until then, and
// for any key it cannot translate (empty text, the key itself, a failure), the English
// fallback serves. Callable from any thread.
using Translator = std::function<std::string(const std::string& key)>;
void set_translator(Translator translate);
std::string label(std::string_view key, std::string_view fallback);

// The narrowest box that still shows its whole title in the caption bar.
int min_width_for_title(int title_width);
// Top-left corner of a box of `size`: centred over `parent_frame` when the parent is laid out,
// else over `screen`; never left of or above either.
QPoint box_position(const QRect* parent_frame, const QRect& screen, QSize size);

class MessageDialog : public QDialog {
public:
    using OnClose = std::function<void(BoxResult)>;

    MessageDialog(QWidget* parent, BoxKind kind, const QString& title, const QString& message,
                  std::vector<BoxButton> buttons, BoxResult default_result, BoxResult primary_result,
                  OnClose on_close = {});
    ~MessageDialog() override;

    // Shows the placed box, modal, with the keyboard focus on the primary button.
    void show_box();
    // A button's answer: recorded, delivered, and the window closes.
    void choose(BoxResult value);
    // Delivers the current answer (the default unless a button was chosen) and closes.
    void close_box();

    bool is_finished() const { return finished_; }
    BoxResult current_result() const { return result_; }
    BoxResult default_result() const { return default_result_; }
    BoxResult primary_result() const { return primary_result_; }

    QLabel* glyph_label() const { return glyph_; }
    QTextEdit* body() const { return body_; }
    const std::vector<QPushButton*>& button_widgets() const { return button_widgets_; }
    // The button that takes the keyboard focus when the box opens; none when no button carries
    // the primary answer or the primary style.
    QPushButton* primary_button() const { return primary_button_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Escape, the caption's close button and QDialog's own rejection all end here.
    void reject() override;

private:
    void build(BoxKind kind, const QString& message, const std::vector<BoxButton>& buttons);
    void configure_body(const QString& message);
    // A body too high for `area` (the screen's available geometry) is cut to what it leaves and
    // scrolls.
    void fit_body_to(const QRect& area);
    void place(QWidget* parent);
    void finish(BoxResult result);

    BoxResult result_;
    BoxResult default_result_;
    BoxResult primary_result_;
    OnClose on_close_;
    bool finished_ = false;
    QString title_;
    QLabel* glyph_ = nullptr;
    QTextEdit* body_ = nullptr;
    QPushButton* primary_button_ = nullptr;
    std::vector<QPushButton*> button_widgets_;
};

}  // namespace quelvar::ui
