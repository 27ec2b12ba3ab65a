/*
 * Paints the rounded container look and manages the warning button that goes with it. A role picks
 * the fill, radius and neutral border, and an optional accent replaces the border colour and its
 * width token. The widget and the free paint_panel share one painting routine, so a row painted by
 * hand matches a real panel. Theme values are looked up again at each paint, whereas the button's
 * size and style sheet are fixed at construction.
 */
#include "ui/foundation/panel.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QString>

#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui {
namespace {

// Unscaled theme tokens of one role; whoever uses the radius scales it.
struct Look {
    std::string_view fill;
    int radius;
    std::string_view neutral_border;
};

Look look_of(PanelRole role) {
    if (role == PanelRole::Card) return {theme::CARD_FILL, theme::CARD_RADIUS, theme::CARD_BORDER_COLOR};
    return {theme::PANEL, theme::PANEL_RADIUS, theme::PANEL_BORDER_COLOR};
}

// scale() never gives less than 1, but a border the tokens say is absent must stay absent.
int scaled_width(int token) { return token > 0 ? theme::scale(token) : 0; }

}  // namespace

PanelRole panel_role(std::string_view role) { return role == "card" ? PanelRole::Card : PanelRole::Panel; }

// The frame shape is off because paintEvent draws the border itself and never calls QFrame's own
// painting.
Panel::Panel(QWidget* parent, PanelRole role) : QFrame(parent), role_(role) { setFrameShape(QFrame::NoFrame); }

QColor Panel::fill_color() const { return theme_color(look_of(role_).fill); }
int Panel::corner_radius() const { return theme::scale(look_of(role_).radius); }

// Must follow the same choice of token as paint_panel, or the reported width differs from the
// painted one.
int Panel::border_width() const {
    return scaled_width(accent_ ? theme::PANEL_ACCENT_BORDER_WIDTH : theme::PANEL_BORDER_WIDTH);
}

QColor Panel::border_color() const { return accent_ ? *accent_ : theme_color(look_of(role_).neutral_border); }

bool Panel::set_border_accent(std::string_view color) {
    // Stays without a value for an empty text, which is how the accent is removed.
    std::optional<QColor> wanted;
    if (!color.empty())
        wanted = QColor::fromString(QString::fromUtf8(color.data(), static_cast<qsizetype>(color.size())));
    // Compares optionals, so clearing an absent accent also counts as unchanged. Setting "#ff0000"
    // twice repaints once: the second call returns here.
    if (wanted == accent_) return false;
    accent_ = wanted;
    update();
    return true;
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_panel(painter, QRectF(rect()), role_, accent_);
}

void paint_panel(QPainter& painter, const QRectF& box, PanelRole role, const std::optional<QColor>& accent) {
    const Look look = look_of(role);
    const int border = scaled_width(accent ? theme::PANEL_ACCENT_BORDER_WIDTH : theme::PANEL_BORDER_WIDTH);
    const double radius = theme::scale(look.radius);
    const QColor fill_color = theme_color(look.fill);
    // The painter may belong to another widget's paintEvent, so the antialiasing hint is undone by
    // the restore at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (border > 0) {
        // The border is a ring inside the box, like the themed widgets draw theirs.
        QPainterPath ring;
        ring.addRoundedRect(box, radius, radius);
        // Fills the whole box with the border colour; the smaller fill painted over it leaves only
        // the ring visible.
        painter.fillPath(ring, accent ? *accent : theme_color(look.neutral_border));
        // Taking the border off the radius keeps the ring equally thick round the corners: radius
        // 8 with border 2 gives 6 inside. A border thicker than the radius gives square inner
        // corners instead of a negative radius.
        const double inner = std::max(0.0, radius - border);
        QPainterPath fill;
        fill.addRoundedRect(box.adjusted(border, border, -border, -border), inner, inner);
        painter.fillPath(fill, fill_color);
    } else {
        QPainterPath fill;
        fill.addRoundedRect(box, radius, radius);
        painter.fillPath(fill, fill_color);
    }
    painter.restore();
}

MissingContentWarnButton::MissingContentWarnButton(QWidget* parent, std::function<void()> command)
    : ThemedButton(QStringLiteral("\u26A0"), parent), command_(std::move(command)) {
    const int side = theme::scale(28);
    setFixedSize(side, side);
    setFont(to_qfont({std::string(), -theme::scale(16), false}));
    setCursor(Qt::PointingHandCursor);
    // The first arg() call takes %1 and %2 together, which leaves %3 as the lowest marker for the
    // radius in the second.
    setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: none; border-radius: %3px; "
                       "padding: 0px; }"
                       "QPushButton:hover { background-color: %2; }")
            .arg(QString::fromUtf8(theme::BTN_WARN.data(), static_cast<qsizetype>(theme::BTN_WARN.size())),
                 QString::fromUtf8(theme::BTN_WARN_HOVER.data(), static_cast<qsizetype>(theme::BTN_WARN_HOVER.size())))
            .arg(theme::scale(6)));
    // The command is read at the click, so set_command takes effect without connecting again, and
    // an empty command does nothing.
    connect(this, &QPushButton::clicked, this, [this] {
        if (command_) command_();
    });
    // An explicit hide keeps the button hidden when its parent is shown; it takes a show() to
    // reveal it.
    hide();
}

MissingContentWarnButton* create_missing_content_warn_button(QWidget* parent, std::function<void()> command) {
    return new MissingContentWarnButton(parent, std::move(command));
}

void sync_missing_content_warn_button(MissingContentWarnButton* button, bool has_issues,
                                      std::function<void()> on_click) {
    if (!button) return;
    // Without issues `on_click` is dropped and the button keeps its earlier command.
    if (!has_issues) {
        button->hide();
        return;
    }
    if (on_click) button->set_command(std::move(on_click));
    button->show();
}

// The arrow buttons get no height and the track no background, so only the handle shows. Its
// minimum height keeps it easy to grab in a very long list.
QString vertical_scroll_bar_sheet() {
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: %1; margin: 0; }"
               "QScrollBar::handle:vertical { background-color: %2; border-radius: %3; min-height: %4; }"
               "QScrollBar::handle:vertical:hover { background-color: %5; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(px(theme::scale(10)), qs(theme::BTN_GRAY), px(theme::scale(4)), px(theme::scale(24)),
             qs(theme::BTN_GRAY_HOVER));
}

}  // namespace quelvar::ui
