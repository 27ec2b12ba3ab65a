#include "ui/dialogs/competition_submit/competition_submit_dialog.h"

#include <algorithm>
#include <optional>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/foundation/button_look.h"
#include "ui/foundation/clipboard.h"
#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::competition_submit {

namespace competition_submit_dialog {

QPushButton* make_button(QWidget* parent, const char* name, std::string_view fill, std::string_view hover) {
    auto* button = new ThemedButton(parent);
    button->setObjectName(name);
    button->setFixedHeight(theme::scale(28));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(to_qfont(theme::font(12)));
    button->setStyleSheet(button_look_sheet({"", true, std::string(fill), std::string(hover), "white"}, theme::scale(6),
                                            0, QStringLiteral("padding: 0 %1;").arg(px(theme::scale(12)))));
    return button;
}

// The status line. A wrapped label lays its whole text out again for every size it is asked
// (its least size three times over, once a character wide), and the window and the frame around
// it ask several times per change, with the line's bound set and lifted in between: each answer
// is kept, per bound, until the text, its look or its contents' room change (when a label's own
// sizes are measured again).
class StatusLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override {
        Sizes& sizes = current();
        if (!sizes.least) sizes.least = QLabel::minimumSizeHint();
        return *sizes.least;
    }
    QSize sizeHint() const override {
        Sizes& sizes = current();
        if (!sizes.hint) sizes.hint = QLabel::sizeHint();
        return *sizes.hint;
    }
    int heightForWidth(int width) const override {
        Sizes& sizes = current();
        auto known = sizes.heights.constFind(width);
        if (known == sizes.heights.constEnd()) known = sizes.heights.insert(width, QLabel::heightForWidth(width));
        return *known;
    }

protected:
    void changeEvent(QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::FontChange || type == QEvent::ApplicationFontChange || type == QEvent::ContentsRectChange)
            sizes_.clear();
        QLabel::changeEvent(event);
    }

private:
    struct Sizes {
        std::optional<QSize> least;
        std::optional<QSize> hint;
        QHash<int, int> heights;
    };

    Sizes& current() const {
        if (text() != text_ || sizePolicy() != policy_) {
            text_ = text();
            policy_ = sizePolicy();
            sizes_.clear();
        }
        return sizes_[maximumSize()];
    }

    mutable QString text_;
    mutable QSizePolicy policy_;
    mutable QHash<QSize, Sizes> sizes_;
};

// The status line's frame: as high as its wrapped text asks at a width, up to a bound, past
// which the text scrolls. Below the bound it is the line itself: no frame, the window's ground,
// and the room the window gives it (the text centred in it, as a label is).
class StatusArea : public QScrollArea {
public:
    StatusArea(QWidget* parent, QLabel* status, int width) : QScrollArea(parent), status_(status) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The bar's own sheet, not the frame's, which would reach the line.
        verticalScrollBar()->setStyleSheet(vertical_scroll_bar_sheet());
        setWidget(status_);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setFixedWidth(width);
        // As wide as the frame shows, so that a word longer than the line is cut at the line's
        // end rather than widening what scrolls.
        status_->setMaximumWidth(width);
    }

    bool hasHeightForWidth() const override { return true; }
    // The text's own height, at least the line's least, at most the bound.
    int heightForWidth(int) const override { return std::clamp(text_height(), status_->minimumHeight(), bound_); }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {width(), status_->minimumHeight()}; }

    // A line higher than `bound` scrolls, its bar beside it and its text a gap away from the bar.
    void set_bound(int bound) {
        bound_ = std::max(bound, status_->minimumHeight());
        const bool scrolls = text_height() > bound_;
        if (scrolls != (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)) {
            setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            const int gap = theme::scale(6);
            setViewportMargins(0, 0, scrolls ? gap : 0, 0);
            status_->setMaximumWidth(width() - (scrolls ? verticalScrollBar()->sizeHint().width() + gap : 0));
        }
        updateGeometry();
    }

private:
    // The wrapped text's height at the frame's width, measured once per text: the window asks
    // for it several times on every change, and each time the label would lay it all out again.
    int text_height() const {
        if (measured_width_ != width() || measured_text_ != status_->text()) {
            measured_width_ = width();
            measured_text_ = status_->text();
            measured_height_ = status_->heightForWidth(measured_width_);
        }
        return measured_height_;
    }

    QLabel* status_;
    int bound_ = QWIDGETSIZE_MAX;
    mutable int measured_width_ = -1;
    mutable QString measured_text_;
    mutable int measured_height_ = 0;
};

QVBoxLayout* bare_column(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace competition_submit_dialog

namespace csd = competition_submit_dialog;

VideoLinkEntry::VideoLinkEntry(QWidget* parent) : QLineEdit(parent) {}

void VideoLinkEntry::paste_clipboard() {
    const std::optional<QString> text = clipboard_text();
    if (!text) return;
    // One edit: the selection goes and the text lands at the cursor, reported as the player's.
    insert(*text);
}

void VideoLinkEntry::keyPressEvent(QKeyEvent* event) {
    if (!is_paste_key(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Consumed either way, so the line edit's own paste never inserts a second copy.
    event->accept();
    paste_clipboard();
}

CompetitionSubmitDialog::CompetitionSubmitDialog(QWidget* parent) : QDialog(parent) {
    make_modal_dialog(*this, DIALOG_NAME);

    auto* container = new QVBoxLayout(this);
    const int pad = theme::scale(18);
    container->setContentsMargins(pad, pad, pad, pad);
    container->setSpacing(0);

    status_ = new csd::StatusLabel(this);
    status_->setObjectName(STATUS_LABEL);
    status_->setFont(to_qfont(theme::font(12)));
    status_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(qs(theme::MUTED_TEXT)));
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_->setWordWrap(true);
    // Its width is its frame's; the line narrows by the bar's width only while it scrolls.
    status_->setMinimumHeight(theme::scale(36));
    status_area_ = new csd::StatusArea(this, status_, theme::scale(STATUS_WIDTH));
    container->addWidget(status_area_);
    container->addSpacing(theme::scale(10));

    auto* frame = new QWidget(this);
    frame->setObjectName(VIDEO_FRAME);
    QVBoxLayout* video = csd::bare_column(frame);
    caption_ = new QLabel(frame);
    caption_->setObjectName(VIDEO_CAPTION);
    caption_->setFont(to_qfont(theme::font(11)));
    caption_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    video->addWidget(caption_, 0, Qt::AlignLeft);
    video->addSpacing(theme::scale(6));
    entry_ = new VideoLinkEntry(frame);
    entry_->setObjectName(VIDEO_ENTRY);
    entry_->setFont(to_qfont(theme::font(12)));
    entry_->setFixedHeight(theme::scale(34));
    entry_->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; color: white; border: %2 solid %3; border-radius: %4;"
                       " padding: 0 %5; }")
            .arg(qs(theme::PANEL), px(std::max(1, theme::scale(1))), qs(theme::BORDER), px(theme::scale(6)),
                 px(theme::scale(8))));
    video->addWidget(entry_);
    container->addWidget(frame);
    container->addSpacing(theme::scale(14));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::scale(8));
    row->addStretch(1);
    submit_button_ = csd::make_button(this, SUBMIT_BUTTON, theme::BTN_BLUE, theme::BTN_BLUE_HOVER);
    submit_button_->setMinimumWidth(theme::scale(148));
    close_button_ = csd::make_button(this, CLOSE_BUTTON, theme::BTN_GRAY, theme::BTN_GRAY_HOVER);
    row->addWidget(submit_button_);
    row->addWidget(close_button_);
    container->addLayout(row);

    connect(entry_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (callbacks_.video_edited) callbacks_.video_edited(text);
    });
    connect(submit_button_, &QPushButton::clicked, this, [this] {
        if (callbacks_.submit) callbacks_.submit();
    });
    connect(close_button_, &QPushButton::clicked, this, [this] {
        if (callbacks_.close) callbacks_.close();
    });
}

CompetitionSubmitDialog::~CompetitionSubmitDialog() = default;

QWidget* CompetitionSubmitDialog::status_area() const { return status_area_; }

void CompetitionSubmitDialog::set_texts(const Texts& texts) {
    if (windowTitle() != texts.title) setWindowTitle(texts.title);
    set_text_if_changed(caption_, texts.caption);
    set_text_if_changed(submit_button_, texts.submit);
    set_text_if_changed(close_button_, texts.close);
}

void CompetitionSubmitDialog::set_status(const QString& text) {
    // A channel title or a ban reason can be as long as the server sends: only a head the line
    // could show is laid out.
    if (!set_text_if_changed(status_, display_cut(text)) || growth_pending_) return;
    growth_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        growth_pending_ = false;
        grow_if_needed();
    });
}

void CompetitionSubmitDialog::set_video_url(const QString& text) {
    // The cursor stays where the player left it when the text is already the same.
    if (entry_->text() != text) entry_->setText(text);
}

void CompetitionSubmitDialog::set_submit_ready(bool ready) {
    set_enabled_if_changed(submit_button_, ready);
    // A held-back Submit's caption dims as every unavailable button's does: in white on its grey,
    // lighter than Close's, it read as the one button to press.
    const ButtonLook look{"", ready, std::string(ready ? theme::BTN_BLUE : theme::BTN_DISABLED),
                          std::string(ready ? theme::BTN_BLUE_HOVER : theme::BTN_DISABLED),
                          ready ? std::string("white") : std::string(theme::DISABLED_TEXT)};
    set_style_sheet_if_changed(
        submit_button_,
        button_look_sheet(look, theme::scale(6), 0, QStringLiteral("padding: 0 %1;").arg(px(theme::scale(12)))));
}

int CompetitionSubmitDialog::wanted_height() const {
    // The wrapped status line decides the height at the window's own width.
    const int for_width = heightForWidth(width());
    return for_width > 0 ? for_width : sizeHint().height();
}

void CompetitionSubmitDialog::bound_status_to(const QRect& area) {
    if (area.isEmpty()) return;
    status_area_->set_bound(QWIDGETSIZE_MAX);
    const int window_width = isVisible() ? width() : sizeHint().width();
    const int excess = std::max(heightForWidth(window_width), sizeHint().height()) - area.height();
    if (excess > 0) status_area_->set_bound(status_area_->heightForWidth(window_width) - excess);
}

void CompetitionSubmitDialog::place_and_show(QWidget* root) {
    lay_out_now(*this);
    // The room a window has is the screen's less the window system's frame around it.
    const QRect area = available_screen_area(root != nullptr ? root : static_cast<QWidget*>(this))
                           .marginsRemoved(window_frame_margins(*this));
    bound_status_to(area);
    // The width its widgets ask for; the height the wrapped status line needs at that width.
    const int width_asked = sizeHint().width();
    resize(width_asked, std::max(heightForWidth(width_asked), sizeHint().height()));
    if (root) {
        const QRect client(root->mapToGlobal(QPoint(0, 0)), root->size());
        setGeometry(centred_dialog_geometry(size(), client));
    }
    setGeometry(keep_inside(geometry(), area));
    setFixedSize(size());
    show();
    focus_video_entry();
}

void CompetitionSubmitDialog::bring_forward() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    focus_video_entry();
}

void CompetitionSubmitDialog::focus_video_entry() { entry_->setFocus(Qt::OtherFocusReason); }

void CompetitionSubmitDialog::grow_if_needed() {
    if (!isVisible()) return;
    const QRect area = available_screen_area(this).marginsRemoved(window_frame_margins(*this));
    bound_status_to(area);
    if (QLayout* container = layout()) container->activate();
    const int wanted = wanted_height();
    if (wanted <= height()) return;
    const QRect client = geometry();
    setFixedSize(width(), wanted);
    // Downwards, as far as the screen lets it; then up by what is left.
    setGeometry(keep_inside(QRect(client.topLeft(), size()), area));
}

void CompetitionSubmitDialog::closeEvent(QCloseEvent* event) {
    // The application tears the window down itself, so that its own references go with it.
    event->ignore();
    if (callbacks_.close) callbacks_.close();
}

void CompetitionSubmitDialog::reject() {
    if (callbacks_.close) callbacks_.close();
}

}  // namespace quelvar::ui::competition_submit
