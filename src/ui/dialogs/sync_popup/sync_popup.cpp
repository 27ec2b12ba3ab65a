#include "ui/dialogs/sync_popup/sync_popup.h"

#include <algorithm>
#include <cmath>

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui {

namespace {

using theme::scale;

constexpr int BAR_STEPS = 1000;

// A row of the popup with room above and below, so that hiding it takes its room with it.
QWidget* padded_row(QWidget* parent, QWidget* content, int pad_x, int pad_top, int pad_bottom) {
    auto* holder = new QWidget(parent);
    auto* row = new QVBoxLayout(holder);
    row->setContentsMargins(pad_x, pad_top, pad_x, pad_bottom);
    row->setSpacing(0);
    row->addWidget(content, 0, Qt::AlignHCenter);
    return holder;
}

// Whether a line of `text` (as a label draws it on its lines) is surely wider than `width` in
// `font`: each line is measured only as far as it reaches past that width. Its trailing spaces
// are left out, as a label leaves them out of its width.
bool has_line_wider_than(const QString& text, const QFont& font, int width) {
    const QFontMetricsF metrics(font);
    // Slack for a label's rounding and the space a line's last glyph may overhang.
    const double past = width + 8.0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r') &&
               text[end] != QChar::LineSeparator && text[end] != QChar::ParagraphSeparator)
            ++end;
        qsizetype last = end;
        while (last > start && text[last - 1].isSpace()) --last;
        const QString line = text.mid(start, last - start);
        if (wider_than(line, metrics, past)) return true;
        start = end + 1;
    }
    return false;
}

int half_floor(int value) { return static_cast<int>(std::floor(value / 2.0)); }

}  // namespace

QRect sync_popup_geometry(QSize requested, const std::optional<QRect>& parent, const QRect& screen) {
    const int w = std::max(scale(440), requested.width() + scale(48));
    const int h = std::max(scale(180), requested.height() + scale(24));
    const QRect& area = parent ? *parent : screen;
    const int x = area.x() + std::max(0, half_floor(area.width() - w));
    const int y = area.y() + std::max(0, half_floor(area.height() - h));
    return {x, y, w, h};
}

SyncPopup::SyncPopup(QWidget* parent, const SyncPopupTexts& texts, std::function<void()> on_ok)
    : QDialog(parent), on_ok_(std::move(on_ok)), owner_(parent) {
    setWindowTitle(qs(texts.title));
    setObjectName(QStringLiteral("sync_popup"));
    setStyleSheet(QStringLiteral("QDialog#sync_popup { background-color: %1; }").arg(qs(theme::BG)));
    // Input for the rest of the program waits until the user has seen the result.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    // The window is often taller than its content: the content sits in the middle of it.
    column->addStretch(1);

    label_ = new QLabel(qs(texts.scanning), this);
    label_->setObjectName(QStringLiteral("sync_lbl"));
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(false);
    label_->setFont(to_qfont(theme::font_md()));
    label_->setStyleSheet(QStringLiteral("color: %1;").arg(qs(theme::TEXT)));
    column->addWidget(padded_row(this, label_, scale(24), scale(20), scale(10)));

    long_text_ = new QTextEdit(this);
    long_text_->setObjectName(QStringLiteral("sync_long_text"));
    style_read_only_text(long_text_, theme::BG);
    long_text_->setFocusPolicy(Qt::NoFocus);
    long_text_->setFont(to_qfont(theme::font_md()));
    long_text_->document()->setDefaultFont(to_qfont(theme::font_md()));
    long_text_->verticalScrollBar()->setStyleSheet(vertical_scroll_bar_sheet());
    long_holder_ = padded_row(this, long_text_, scale(24), scale(20), scale(10));
    long_holder_->hide();
    column->addWidget(long_holder_);

    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("sync_progress_bar"));
    bar_->setRange(0, BAR_STEPS);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setFixedSize(scale(300), scale(8));
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: %3; }"
                                       "QProgressBar::chunk { background-color: %2; border-radius: %3; }")
                            .arg(qs(theme::PANEL_ALT), qs(theme::BTN_BLUE), px(scale(4))));
    bar_holder_ = padded_row(this, bar_, 0, scale(10), scale(10));
    column->addWidget(bar_holder_);

    ok_button_ = new ThemedButton(qs(texts.ok), this);
    ok_button_->setObjectName(QStringLiteral("sync_close_btn"));
    ok_button_->setFixedWidth(scale(100));
    ok_button_->setMinimumHeight(scale(28));
    ok_button_->setFont(to_qfont(theme::font_md()));
    ok_button_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %3; border: none;"
                                             " border-radius: %4; }"
                                             "QPushButton:hover { background-color: %2; }")
                                  .arg(qs(theme::BTN_BLUE), qs(theme::BTN_BLUE_HOVER), qs(theme::TEXT), px(scale(6))));
    ok_button_->setEnabled(false);
    ok_button_->setAutoDefault(false);
    connect(ok_button_, &QPushButton::clicked, this, [this] { press_ok(); });
    ok_holder_ = padded_row(this, ok_button_, 0, scale(10), scale(10));
    ok_holder_->hide();
    column->addWidget(ok_holder_);
    column->addStretch(1);
}

double SyncPopup::fraction() const { return static_cast<double>(bar_->value()) / BAR_STEPS; }

void SyncPopup::set_fraction(double fraction) {
    bar_->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * BAR_STEPS)));
}

void SyncPopup::show_progress(std::size_t progress, std::size_t total) {
    if (total == 0) return;
    set_fraction(static_cast<double>(progress) / static_cast<double>(total));
}

void SyncPopup::show_result(const std::string& text) {
    // An error may quote a path or what a mod's files hold: only a head the popup could show
    // is laid out.
    label_->setText(display_cut(qs(text)));
    bar_holder_->hide();
    ok_holder_->show();
    ok_button_->setEnabled(true);
    finished_ = true;
    place();
}

void SyncPopup::fit_text_to(const QRect& area) {
    if (area.isEmpty()) return;
    if (!long_holder_->isHidden()) long_holder_->hide();
    QWidget* label_row = label_->parentWidget();
    QSize room;
    if (has_line_wider_than(label_->text(), label_->font(), area.width())) {
        // A line wider than the screen: the label's row is the popup's widest, so what the popup
        // takes around the label is measured without laying that line out in full.
        label_row->hide();
        layout()->activate();
        const QMargins row = label_row->layout()->contentsMargins();
        const QSize around(row.left() + row.right() + scale(48),
                           layout()->sizeHint().height() + row.top() + row.bottom() + scale(24));
        room = area.size() - around;
    } else {
        if (label_row->isHidden()) label_row->show();
        layout()->activate();
        // The popup is its content and a margin on each side; the label's row has its own.
        const QSize around = layout()->sizeHint() - label_->sizeHint() + QSize(scale(48), scale(24));
        room = area.size() - around;
        const QSize wanted = label_->sizeHint();
        if (wanted.width() <= room.width() && wanted.height() <= room.height()) return;
        label_row->hide();
    }

    long_holder_->show();
    QTextDocument* doc = long_text_->document();
    QScrollBar* bar = long_text_->verticalScrollBar();
    bar->ensurePolished();
    const int bar_room = bar->sizeHint().width() + scale(6);
    // Wrapped at the width the screen leaves (less its bar, should it need one). The width is
    // set before the text: each change of it lays the whole text out again.
    const int wrap = std::max(scale(100), room.width() - bar_room);
    if (long_text_->lineWrapMode() != QTextEdit::FixedPixelWidth || long_text_->lineWrapColumnOrWidth() != wrap ||
        long_text_->toPlainText() != label_->text()) {
        long_text_->clear();
        QTextOption centred = doc->defaultTextOption();
        centred.setAlignment(Qt::AlignHCenter);
        doc->setDefaultTextOption(centred);
        long_text_->setLineWrapColumnOrWidth(wrap);
        long_text_->setLineWrapMode(QTextEdit::FixedPixelWidth);
        long_text_->setPlainText(label_->text());
        long_text_->setTextCursor(QTextCursor(doc));
    }
    const int height = static_cast<int>(std::ceil(doc->size().height()));
    const bool scrolls = height > room.height();
    long_text_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    long_text_->setFixedSize(wrap + (scrolls ? bar_room : 0),
                             std::max(QFontMetrics(doc->defaultFont()).height(), std::min(height, room.height())));
    // The panel's row asks for its new size now, not once the event loop has passed its request
    // up: the popup is sized from it at once.
    long_holder_->updateGeometry();
    layout()->activate();
}

void SyncPopup::place() {
    QScreen* shown_on = owner_ ? owner_->screen() : screen();
    if (!shown_on) shown_on = QGuiApplication::primaryScreen();
    const QRect available = available_screen_area(owner_ ? owner_.data() : static_cast<QWidget*>(this));
    const QMargins frame = window_frame_margins(*this);
    fit_text_to(available.marginsRemoved(frame));
    layout()->activate();
    const QSize requested = layout()->sizeHint();
    std::optional<QRect> parent_area;
    // A parent that was never shown has no place on the screen to centre over yet.
    if (owner_ && owner_->isVisible() && owner_->width() > 1)
        parent_area = QRect(owner_->mapToGlobal(QPoint(0, 0)), owner_->size());
    const QRect screen_area = shown_on ? shown_on->geometry() : QRect();
    const QRect placed = sync_popup_geometry(requested, parent_area, screen_area);
    setFixedSize(placed.size());
    // The corner is the frame's.
    move(keep_inside(QRect(placed.topLeft(), placed.size().grownBy(frame)), available).topLeft());
}

void SyncPopup::reject() {
    if (finished_) press_ok();
}

void SyncPopup::closeEvent(QCloseEvent* event) {
    // The build cannot be stopped, so the window stays until its result can be shown.
    event->ignore();
    if (finished_) press_ok();
}

void SyncPopup::press_ok() {
    if (ok_pressed_) return;
    ok_pressed_ = true;
    if (on_ok_) on_ok_();
}

}  // namespace quelvar::ui
