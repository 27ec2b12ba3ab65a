#include "ui/foundation/tooltip.h"

#include <algorithm>
#include <cmath>

#include <QEnterEvent>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/foundation/outside_text.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui {
namespace {

namespace theme = quelvar::ui::theme;

QColor colour(std::string_view token) {
    return QColor(QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size())));
}

// `text` laid out `width` wide, one line under another: broken between words where it can be,
// inside a word wider than the line on its own. At most `max_lines` lines are laid out, the last
// ending in an ellipsis when the text goes on past it, so the cost follows what is shown.
QString wrapped_lines(const QString& text, const QFont& font, int width, int max_lines) {
    QString prepared = text;
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    bool more = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (lines.size() == max_lines) {
            more = true;
            break;
        }
        line.setLineWidth(width);
        QString shown_line = prepared.mid(line.textStart(), line.textLength());
        // The blank a line was broken at, and the line's own end, take no room on the screen.
        while (!shown_line.isEmpty() && (shown_line.back() == QChar::LineSeparator || shown_line.back().isSpace()))
            shown_line.chop(1);
        lines.push_back(shown_line);
    }
    layout.endLayout();
    if (more && !lines.isEmpty())
        lines.back() = QFontMetrics(font).elidedText(lines.back() + QChar(0x2026), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

// True when `text` on its own lines is sure to need more than `max_lines` lines or more than
// `width`: a line more than the room holds, or a line wider than the room (the margins cover the
// rounding of the label's own measure, which decides the cases this leaves open).
bool past_room(const QString& text, const QFont& font, int width, int max_lines) {
    if (text.count(QLatin1Char('\n')) > max_lines) return true;
    const QFontMetricsF metrics(font);
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = text.size();
        if (wider_than(text.mid(start, end - start), metrics, width + 2)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

TooltipOptions framed_tooltip_options(double delay) {
    TooltipOptions options;
    options.delay = delay;
    options.bg_color = colour(theme::PANEL_ALT);
    options.border_width = 1;
    options.border_color = colour(theme::BORDER);
    options.corner_radius = 6;
    options.text_color = colour(theme::TEXT);
    options.always_on_top = true;
    return options;
}

QPoint tooltip_position(QPoint pointer, int screen_right, int text_width, int x_offset, int y_offset, int edge_gap) {
    const int space_on_right = screen_right - pointer.x();
    const int offset_x = space_on_right < text_width + edge_gap ? -text_width - edge_gap : x_offset;
    return {pointer.x() + offset_x, pointer.y() + y_offset};
}

Tooltip::Tooltip(QWidget* owner, const QString& message, const TooltipOptions& options)
    : QObject(owner),
      owner_(owner),
      message_(message),
      options_(options),
      delay_(options.delay),
      follow_(options.follow),
      x_offset_(options.x_offset),
      y_offset_(options.y_offset),
      corner_radius_(options.corner_radius),
      border_width_(options.border_width),
      border_color_(options.border_color),
      text_colour_(options.text_color.value_or(colour(theme::TEXT))) {
    // A tooltip over a panel-coloured surface would vanish into it: it takes the alternate panel
    // colour there, unless the caller chose a colour.
    QColor panel = options.bg_color.value_or(colour(theme::PANEL));
    if (!options.bg_color && owner != nullptr && owner->palette().color(owner->backgroundRole()) == panel)
        panel = colour(theme::PANEL_ALT);
    panel_colour_ = panel;

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { attempt_show(); });

    if (owner != nullptr) {
        // Pointer moves without a pressed button reach the owner only with tracking on.
        owner->setMouseTracking(true);
        owner->installEventFilter(this);
    }
}

Tooltip::~Tooltip() {
    if (!owner_.isNull()) owner_->removeEventFilter(this);
    delete window_;
}

void Tooltip::build_window() const {
    if (window_ != nullptr) return;
    // A window of its own, not a child of the owner: it floats over everything and is never
    // clipped by the owner's parent.
    // The pointer's clicks and moves go through it: pulled back inside the screen, a large
    // tooltip can come to lie under the pointer, and it must not take the pointer from its owner.
    Qt::WindowFlags flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput;
    if (options_.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    window_ = new QWidget(nullptr, flags);
    window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setWindowOpacity(options_.alpha);

    auto* outer = new QVBoxLayout(window_);
    outer->setContentsMargins(0, 0, 0, 0);
    panel_ = new QFrame(window_);
    panel_->setObjectName(QStringLiteral("tooltipPanel"));
    outer->addWidget(panel_);
    auto* inner = new QVBoxLayout(panel_);
    const int border = border_width_ > 0 ? theme::scale(border_width_) : 0;
    inner->setContentsMargins(theme::scale(options_.padding_x) + border, theme::scale(options_.padding_y) + border,
                              theme::scale(options_.padding_x) + border, theme::scale(options_.padding_y) + border);
    label_ = new QLabel(panel_);
    QFont font(QString::fromStdString(theme::font_family()));
    font.setPixelSize(theme::scale(theme::FONT_SM));
    label_->setFont(options_.font.value_or(font));
    if (options_.justify) label_->setAlignment(*options_.justify);
    inner->addWidget(label_);
    apply_label_sheet();
    apply_panel_sheet();
    // What the panel adds round the label, whatever it holds: its sheet's border and padding
    // count in the room the text is fitted to.
    window_->ensurePolished();
    chrome_ = panel_->layout()->totalSizeHint() - label_->sizeHint();
    fit_to(available_screen_area(owner_.data()));
}

void Tooltip::fit_to(const QRect& area) const {
    if (fitted_area_ == area) return;
    fitted_area_ = area;
    // A text from outside can be as long as its source allows: only a head of it is ever laid
    // out, so that showing it costs about what a short text costs.
    const QString shown = display_cut(message_, TOOLTIP_TEXT_LIMIT);
    label_->setTextFormat(Qt::AutoText);
    if (area.isEmpty()) {
        label_->setText(shown);
        panel_->updateGeometry();
        return;
    }
    const int max_width = std::max(1, std::min(theme::scale(TOOLTIP_MAX_WIDTH), area.width()) - chrome_.width());
    const int max_height = area.height() - chrome_.height();
    const QFontMetrics metrics(label_->font());
    const int max_lines = std::max(1, (max_height + metrics.leading()) / std::max(1, metrics.lineSpacing()));

    // A text that fits shows as it always has, on its own lines at their natural width.
    if (Qt::mightBeRichText(shown) || !past_room(shown, label_->font(), max_width, max_lines)) {
        label_->setText(shown);
        const QSize natural = label_->sizeHint();
        if (natural.width() <= max_width && natural.height() <= max_height) {
            panel_->updateGeometry();
            return;
        }
    }
    label_->setTextFormat(Qt::PlainText);
    for (int lines = max_lines;; --lines) {
        label_->setText(wrapped_lines(shown, label_->font(), max_width, lines));
        if (lines == 1 || label_->sizeHint().height() <= max_height) break;
    }
    panel_->updateGeometry();
}

QWidget* Tooltip::window() const {
    build_window();
    return window_;
}

QFrame* Tooltip::panel() const {
    build_window();
    return panel_;
}

void Tooltip::show() { disabled_ = false; }

void Tooltip::hide() {
    // Its window is gone from the screen, so it is outside again: switched back on, the next
    // hover shows it as usual.
    dismiss();
    disabled_ = true;
}

void Tooltip::dismiss() {
    timer_->stop();
    status_ = Status::outside;
    if (window_ != nullptr) window_->hide();
}

QString Tooltip::get() const { return message_; }

void Tooltip::configure(const QString& message, double delay, std::optional<QColor> bg_color,
                        const TooltipLabelOptions& label) {
    if (delay != 0) delay_ = delay;
    if (bg_color && bg_color->isValid()) set_panel_colour(*bg_color);
    message_ = message;
    apply_label_options(label);
    if (window_ == nullptr) return;
    // Fitted again to the screen it was last fitted to (its font may have changed too); a
    // visible window that grew is kept on that screen.
    const QRect area = fitted_area_.value_or(available_screen_area(owner_.data()));
    fitted_area_.reset();
    fit_to(area);
    window_->adjustSize();
    if (window_->isVisible()) window_->move(keep_inside(window_->geometry(), area).topLeft());
}

void Tooltip::apply_label_options(const TooltipLabelOptions& label) {
    if (label.text_color) text_colour_ = *label.text_color;
    // Kept for a window built later, which starts from them.
    if (label.font) options_.font = label.font;
    if (label.justify) options_.justify = label.justify;
    if (window_ == nullptr) return;
    if (label.font) label_->setFont(*label.font);
    if (label.justify) label_->setAlignment(*label.justify);
    apply_label_sheet();
}

void Tooltip::apply_label_sheet() const {
    label_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(text_colour_.name()));
}

void Tooltip::set_panel_colour(const QColor& colour_value) {
    panel_colour_ = colour_value;
    if (window_ != nullptr) apply_panel_sheet();
}

void Tooltip::apply_panel_sheet() const {
    const QColor border = border_color_.value_or(panel_colour_);
    const int border_px = border_width_ > 0 ? theme::scale(border_width_) : 0;
    panel_->setStyleSheet(
        QStringLiteral("QFrame#tooltipPanel { background-color: %1; border: %2 solid %3;"
                       " border-radius: %4; }")
            .arg(panel_colour_.name(), px(border_px), border.name(), px(theme::scale(corner_radius_))));
}

bool Tooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_.data()) {
        switch (event->type()) {
            case QEvent::Enter: on_enter(static_cast<QEnterEvent*>(event)->globalPosition().toPoint()); break;
            case QEvent::MouseMove: on_enter(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()); break;
            case QEvent::Leave: on_leave(); break;
            default: break;
        }
    }
    // Only watching: the owner and every other filter still get the event.
    return false;
}

void Tooltip::on_enter(QPoint global_pointer) {
    if (disabled_) return;
    if (status_ == Status::outside) status_ = Status::inside;
    if (!follow_) {
        // A visible tooltip that does not follow stays where it is.
        if (status_ == Status::visible) return;
        status_ = Status::inside;
    }

    build_window();
    QScreen* screen = QGuiApplication::screenAt(global_pointer);
    if (screen == nullptr) screen = owner_ != nullptr ? owner_->screen() : QGuiApplication::primaryScreen();
    const QRect whole = screen != nullptr ? screen->geometry() : QRect();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    fit_to(area);
    window_->adjustSize();
    const QPoint beside = tooltip_position(global_pointer, whole.x() + whole.width(), label_->sizeHint().width(),
                                           theme::scale(x_offset_), theme::scale(y_offset_), theme::scale(20));
    // Beside the pointer as always, then pulled back wherever that reaches past the screen.
    window_->move(keep_inside(QRect(beside, window_->size()), area).topLeft());

    // Every movement starts the wait again: the tooltip appears once the pointer has rested.
    timer_->start(static_cast<int>(delay_ * 1000));
}

void Tooltip::on_leave() {
    if (disabled_) return;
    dismiss();
}

void Tooltip::attempt_show() {
    if (disabled_ || owner_.isNull()) return;
    if (status_ != Status::inside) return;
    status_ = Status::visible;
    build_window();
    window_->show();
}

}  // namespace quelvar::ui
