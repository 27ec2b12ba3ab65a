#include "ui/foundation/tooltip.h"

#include <cmath>

#include <QEnterEvent>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui {
namespace {

namespace theme = quelvar::ui::theme;

QColor colour(std::string_view token) {
    return QColor(QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size())));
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
    Qt::WindowFlags flags = Qt::ToolTip | Qt::FramelessWindowHint;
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
    label_ = new QLabel(message_, panel_);
    QFont font(QString::fromStdString(theme::font_family()));
    font.setPixelSize(theme::scale(theme::FONT_SM));
    label_->setFont(options_.font.value_or(font));
    if (options_.justify) label_->setAlignment(*options_.justify);
    inner->addWidget(label_);
    apply_label_sheet();
    apply_panel_sheet();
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
    label_->setText(message);
    window_->adjustSize();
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
    window_->adjustSize();
    QScreen* screen = QGuiApplication::screenAt(global_pointer);
    if (screen == nullptr) screen = owner_ != nullptr ? owner_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect();
    window_->move(tooltip_position(global_pointer, area.x() + area.width(), label_->sizeHint().width(),
                                   theme::scale(x_offset_), theme::scale(y_offset_), theme::scale(20)));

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
