/*
 * Builds the overlay set-up screen's widget tree once and afterwards only updates it. The
 * presenter pushes in texts, font size, line count and picture; clicks and new widths go back out
 * through callbacks, which may be empty. Resize events of four inner widgets pass through one
 * event filter, which reports widths, marks the description as laid out and places the skip
 * button. Widths leave in device pixels, while heights and wrap limits come in as
 * device-independent pixels or as lines of the description's font. Most setters compare with what
 * is already shown, so that repeated calls cause no new layout.
 */
#include "ui/screens/overlay_setup/overlay_setup_screen.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/text_colour.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/look.h"
#include "ui/screens/overlay_setup/object_names.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::overlay_setup {

using theme::scale;
using ui::main_window::pixel_font;

namespace {

// Plain text format keeps characters such as "<" in a given text literal instead of letting QLabel
// guess at rich text. Wrapping is on from the start; show_example_picture turns it off for the
// example label while that holds a picture.
QLabel* overlay_label(QWidget* parent, std::string_view name, int font_size, bool bold, std::string_view colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(qs(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(pixel_font(font_size, bold));
    set_text_colour(*label, QColor(qs(colour)));
    return label;
}

// Asks for the height of its fitted lines, not Qt's default of 192 pixels: the panel's height
// for its width is summed from it, and the picture above must not be squeezed for it. It still
// grows into the room the panel has.
class OverlayDescriptionText : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    // The minimum height is the one set_description_lines writes, so hint and minimum move
    // together: 5 lines of 20 pixels make both 100.
    QSize sizeHint() const override { return {QTextEdit::sizeHint().width(), minimumHeight()}; }
};

// The width is only a minimum, so a longer label can widen the button, while the height is fixed.
// `width` is unscaled; scaling happens here, and a caller must not do it first.
QPushButton* overlay_button(QWidget* parent, std::string_view name, int width, const QString& sheet) {
    auto* button = new ThemedButton(parent);
    button->setObjectName(qs(name));
    button->setMinimumWidth(scale(width));
    button->setFixedHeight(scale(BUTTON_HEIGHT));
    button->setFont(pixel_font(BUTTON_FONT_SIZE));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(sheet);
    return button;
}

// The six values are filled in by one multi-argument arg() call, in the order of their place
// numbers; a new place in the sheet needs its value at the matching position.
QString overlay_skip_sheet() {
    return QStringLiteral("QPushButton { background-color: transparent; color: %1; border: %2 solid %3;"
                          " border-radius: %4; padding: 0 %5; }"
                          "QPushButton:hover { background-color: %6; }")
        .arg(qs(theme::ACCENT), px(scale(1)), qs(theme::BORDER), px(scale(theme::PANEL_RADIUS)),
             px(scale(theme::PAD_SM)), qs(theme::PANEL_ALT));
}

}  // namespace

// The tree is complete when the constructor returns, so the other methods use the widget pointers
// without null checks, except for skip_button_.
OverlaySetupScreen::OverlaySetupScreen(QWidget* parent, bool with_skip_button) : QFrame(parent) {
    setObjectName(qs(names::SCREEN));
    ui::main_window::fill_background(*this, theme::BG);
    build(with_skip_button);
}

// Creates the widgets from top to bottom. The event filters go in before any callback can be set,
// so a resize arriving early finds empty callbacks and reports nothing.
void OverlaySetupScreen::build(bool with_skip_button) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale(16), scale(10), scale(16), 0);
    column->setSpacing(0);

    title_ = overlay_label(this, names::TITLE, TITLE_FONT_SIZE, true, theme::TEXT);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    column->addSpacing(scale(12));

    // The picture and the panel sit further in than the title.
    auto* body = new QVBoxLayout();
    body->setContentsMargins(scale(24), 0, scale(24), scale(20));
    body->setSpacing(0);
    // The stretch gives the body all height the title leaves. Inside it the details panel, and in
    // that the description, also have stretch 1, so spare room ends up in the instructions and not
    // around the picture.
    column->addLayout(body, 1);

    example_frame_ = new QWidget(this);
    example_frame_->setObjectName(qs(names::EXAMPLE_FRAME));
    auto* example_row = new QHBoxLayout(example_frame_);
    example_row->setContentsMargins(0, 0, 0, 0);
    example_row->setSpacing(0);
    example_label_ = overlay_label(example_frame_, names::EXAMPLE_LABEL, NOTICE_FONT_SIZE, false, theme::WARNING_TEXT);
    example_label_->setAlignment(Qt::AlignCenter);
    example_row->addWidget(example_label_);
    // The frame is watched and not the label in it: the label's width gets limited to the
    // picture's, while the frame's width tells how much room a picture could have.
    example_frame_->installEventFilter(this);
    body->addWidget(example_frame_);
    body->addSpacing(scale(34));

    details_ = new ::quelvar::ui::Panel(this);
    details_->setObjectName(qs(names::DETAILS));
    details_->installEventFilter(this);
    body->addWidget(details_, 1);
    auto* inside = new QVBoxLayout(details_);
    inside->setContentsMargins(scale(20), scale(12), scale(20), scale(10));
    inside->setSpacing(0);

    description_ = new OverlayDescriptionText(details_);
    description_->setObjectName(qs(names::DESCRIPTION));
    style_read_only_text(description_, theme::PANEL);
    description_->setWordWrapMode(QTextOption::WordWrap);
    description_->setFocusPolicy(Qt::NoFocus);
    // Together with the missing focus this makes the text pure display: it can be neither selected
    // nor reached with the keyboard.
    description_->setTextInteractionFlags(Qt::NoTextInteraction);
    description_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    description_->installEventFilter(this);
    inside->addWidget(description_, 1);
    inside->addSpacing(scale(10));

    status_ = overlay_label(details_, names::STATUS, STATUS_FONT_SIZE, false, theme::WARNING_TEXT);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Only a starting value; set_status_wrap_width replaces it once a real width is known.
    status_->setMaximumWidth(scale(INITIAL_STATUS_WRAP));
    inside->addWidget(status_);
    inside->addSpacing(scale(8));

    success_ = overlay_label(details_, names::SUCCESS, SUCCESS_FONT_SIZE, false, theme::TEXT);
    success_->setAlignment(Qt::AlignCenter);
    success_->setContentsMargins(0, 0, 0, scale(10));
    // Hidden like the done button below, which matches the default `saved = false` until show_view
    // says otherwise.
    success_->hide();
    inside->addWidget(success_);

    buttons_row_ = new QWidget(details_);
    buttons_row_->setObjectName(qs(names::BUTTONS_ROW));
    buttons_row_->installEventFilter(this);
    auto* buttons = new QHBoxLayout(buttons_row_);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Spacing falls only between shown buttons: alone, the setup button sits in the middle.
    buttons->setSpacing(scale(BUTTON_GAP));
    // This stretch and the equal one after the buttons share the free width evenly, which centres
    // one button or two.
    buttons->addStretch(1);
    setup_button_ = overlay_button(buttons_row_, names::START_BUTTON, MAIN_BUTTON_WIDTH,
                                main_window::flat_button_sheet(theme::BTN_BLUE, theme::BTN_BLUE_HOVER, theme::TEXT));
    buttons->addWidget(setup_button_);
    done_button_ = overlay_button(buttons_row_, names::DONE_BUTTON, MAIN_BUTTON_WIDTH,
                               main_window::flat_button_sheet(theme::GREEN, theme::GREEN_HOVER, theme::TEXT));
    buttons->addWidget(done_button_);
    done_button_->hide();
    buttons->addStretch(1);
    inside->addWidget(buttons_row_);

    if (with_skip_button) {
        // Outside the row's layout: it keeps to the right end while the others stay centred.
        skip_button_ = overlay_button(buttons_row_, names::SKIP_BUTTON, SKIP_BUTTON_WIDTH, overlay_skip_sheet());
        // No layout will size this button, so its width is fixed here; place_skip_button counts on
        // it.
        skip_button_->setFixedWidth(scale(SKIP_BUTTON_WIDTH));
        // The callback is looked up at the click, not at the connection, so it can be set or
        // replaced at any time after construction.
        connect(skip_button_, &QPushButton::clicked, this, [this] {
            if (on_skip_) on_skip_();
        });
    }
    connect(setup_button_, &QPushButton::clicked, this, [this] {
        if (on_setup_) on_setup_();
    });
    connect(done_button_, &QPushButton::clicked, this, [this] {
        if (on_done_) on_done_();
    });
    // Comes last because it works on description_. The stored size is still 0 and the new one is
    // at least 1, so this first call always sets the font.
    set_description_font(theme::text_pixels(DESCRIPTION_FONT_SIZE));
}

// view_shown_ is needed because a first view equal to the default one would otherwise be taken for
// shown and its texts never written. The setup button stays visible in both looks; only the
// success line and the done button follow `saved`.
void OverlaySetupScreen::show_view(const OverlaySetupView& view) {
    if (view_shown_ && view == view_) return;
    set_text_if_changed(title_, view.title);
    set_text_if_changed(setup_button_, view.setup_label);
    set_text_if_changed(done_button_, view.done_label);
    set_text_if_changed(success_, view.success_text);
    if (skip_button_) set_text_if_changed(skip_button_, view.skip_label);
    set_visible_if_changed(success_, view.saved);
    set_visible_if_changed(done_button_, view.saved);
    view_ = view;
    view_shown_ = true;
}

// Replaces the whole document with the parsed runs. The first call writes even an empty text,
// since description_set_ is still false. The font is handed to the runs explicitly, so whoever
// changes it has to run this again, as set_description_font does.
bool OverlaySetupScreen::set_description(const QString& marked_up) {
    if (description_set_ && marked_up == description_source_) return false;
    description_source_ = marked_up;
    description_set_ = true;
    const QFont font = description_->font();
    QTextDocument* doc = description_->document();
    doc->setDefaultFont(font);
    doc->clear();
    QTextCursor cursor(doc);
    markup::insert_runs(cursor, markup::parse_rules_markup(marked_up), font);
    return true;
}

// Sizes below 1 count as 1. A real change has to refresh everything derived from the font: the
// remembered widths, the written runs and the height for the current line count.
void OverlaySetupScreen::set_description_font(int pixel_size) {
    const int size = std::max(1, pixel_size);
    if (size == description_font_pixels_) return;
    description_font_pixels_ = size;
    description_widths_.clear();
    const QFont font = to_qfont({theme::font_family(), -size, false});
    description_->setFont(font);
    description_->document()->setDefaultFont(font);
    // The runs carry their font: a new size means writing them again.
    if (description_set_) {
        // Without this reset set_description would see its own source text again and return before
        // rewriting the runs.
        description_set_ = false;
        set_description(description_source_);
    }
    // The line count is unchanged, but the line spacing is not: 5 lines grow from 100 to 120
    // pixels when the spacing goes from 20 to 24.
    set_description_lines(description_lines_);
}

// Const for callers, though it fills the mutable cache. An entry stays until the font changes, so
// the cache grows with each different text measured.
int OverlaySetupScreen::measure_description(const QString& text) const {
    // Kept in the font's own pixels: the device's ratio is the screen's, which the window may change.
    auto known = description_widths_.constFind(text);
    if (known == description_widths_.cend()) {
        ++description_measurements_;
        known = description_widths_.insert(text, QFontMetrics(description_->font()).horizontalAdvance(text));
    }
    // Converted at each call, so a cached 100 gives 125 at a ratio of 1.25 and 150 after a move to
    // a screen with 1.5.
    return device_px(*known);
}

// Before the first resize event width() would only give the widget's default size, which a caller
// could mistake for a real column to fit text into.
int OverlaySetupScreen::description_device_width() const {
    return description_laid_out_ ? device_px(description_->width()) : 0;
}

// A negative count gives height 0 but is stored as given. The minimum height also feeds the size
// hint, so a change makes the layouts above compute again; the comparison spares them that when
// nothing moved.
void OverlaySetupScreen::set_description_lines(int lines) {
    description_lines_ = lines;
    const int height = std::max(0, lines) * QFontMetrics(description_->font()).lineSpacing();
    if (description_->minimumHeight() != height) description_->setMinimumHeight(height);
}

void OverlaySetupScreen::set_status(const QString& text) { set_text_if_changed(status_, text); }

// A maximum and not a fixed width: a short status may stay narrower. Zero or negative widths
// become 1.
void OverlaySetupScreen::set_status_wrap_width(int width) {
    const int wrap = std::max(1, width);
    if (status_->maximumWidth() != wrap) status_->setMaximumWidth(wrap);
}

// A bitmap of 900x450 pixels with ratio 1.5 takes 600x300 in the layout. The cache key stands for
// the content, so handing in the same pixmap again does not set it anew. What is changed on the
// label here must be undone in show_example_notice.
void OverlaySetupScreen::show_example_picture(const QPixmap& picture) {
    const QSize size = picture.deviceIndependentSize().toSize();
    set_pixmap_if_changed(example_label_, picture, QString::number(picture.cacheKey()));
    set_text_if_changed(example_label_, QString());
    // A wrapping label's height follows its width, which would let the layout squeeze the
    // picture; only the notice wraps.
    example_label_->setWordWrap(false);
    // Its own width, centred; the notice takes the frame's whole width.
    example_frame_->layout()->setAlignment(example_label_, Qt::AlignHCenter);
    example_label_->setMaximumWidth(size.width());
    example_label_->setFixedHeight(size.height());
    picture_shown_ = true;
}

// The label's limits are reset only when a picture was shown; between two notices just the text
// can differ. The pixmap is cleared before the text is written, because a QLabel holds one kind of
// content and clearing it afterwards would take the notice away.
void OverlaySetupScreen::show_example_notice(const QString& text) {
    if (picture_shown_) {
        set_pixmap_if_changed(example_label_, QPixmap(), QString());
        // setFixedHeight had set both the minimum and the maximum height; this frees the first and
        // the next line the second, along with the width limit.
        example_label_->setMinimumHeight(0);
        example_label_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        example_label_->setWordWrap(true);
        example_frame_->layout()->setAlignment(example_label_, Qt::Alignment());
        picture_shown_ = false;
    }
    set_text_if_changed(example_label_, text);
}

// Only observes: the event always goes on to the base class, so the watched widgets still handle
// their resize. The new geometry is already in place when a resize event arrives, so width() can
// be read directly.
bool OverlaySetupScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == details_ && on_details_resized_) {
            on_details_resized_(device_px(details_->width()));
        } else if (watched == example_frame_ && on_example_frame_resized_) {
            on_example_frame_resized_(device_px(example_frame_->width()));
        } else if (watched == description_) {
            // Set once and never cleared; from here on description_device_width gives real widths.
            description_laid_out_ = true;
        } else if (watched == buttons_row_) {
            place_skip_button();
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Right-aligned and vertically centred by hand: in a row of 700x40 a button of 150x28 goes to
// (550, 6). It runs at each resize of the row, including the first, which gives the button its
// initial place.
void OverlaySetupScreen::place_skip_button() {
    if (!skip_button_) return;
    skip_button_->move(buttons_row_->width() - skip_button_->width(),
                       (buttons_row_->height() - skip_button_->height()) / 2);
}

// Rounds to the nearest pixel, halves away from zero: 101 at a ratio of 1.5 is 151.5 and becomes
// 152.
int OverlaySetupScreen::device_px(int width) const {
    return static_cast<int>(std::lround(width * devicePixelRatioF()));
}

}  // namespace quelvar::ui::overlay_setup
