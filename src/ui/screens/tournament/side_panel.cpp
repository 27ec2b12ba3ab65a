/*
 * Stacks a title, a stage line, a scrolled canvas and a toggle button in one column, and paints
 * the table in the canvas. A new table arrives as a layout function; it runs when a size is first
 * painted or asked for, and its drawing is kept by size until the next table. Painting also sets
 * the table's height as the canvas's minimum, which is what makes the scroll area scroll. Clicks
 * leave through callbacks that may be unset.
 */
#include "ui/screens/tournament/side_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/object_names_side.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::tournament {

namespace {

QString token_name(std::string_view token) { return theme_color(token).name(); }

QString label_sheet(std::string_view color) { return QStringLiteral("color: %1;").arg(token_name(color)); }

// The toggle has its own disabled look (fill and text both change), so no ":disabled" rule may
// override what is set here.
QString toggle_sheet(std::string_view fill, std::string_view text) {
    // The first arg call fills %1 and %2 together, which leaves %3 as the lowest marker for the
    // radius.
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: %3px; }")
        .arg(token_name(fill), token_name(text))
        .arg(theme::scale(theme::PANEL_RADIUS));
}

QLabel* side_label(QWidget* parent, std::string_view name, std::string_view color) {
    auto* label = new QLabel(parent);
    // The length is passed along because a string_view need not end in a null character.
    label->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    label->setFont(to_qfont(theme::font_xs(true)));
    label->setStyleSheet(label_sheet(color));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void paint_text(QPainter& painter, const CanvasText& text) {
    const QFont font = to_symbol_qfont(text.font);
    painter.setFont(font);
    painter.setPen(theme_color(text.color));
    const QFontMetricsF metrics(font);
    const double height = metrics.height();
    // The box is 2 px wider than the text, and centred text shares that between both sides: an
    // advance of 40 gives a box of 42 starting at x - 21. A west text starts at x itself.
    const double width = metrics.horizontalAdvance(text.text) + 2;
    const double left = text.anchor == TextAnchor::west ? text.x : text.x - width / 2;
    const Qt::Alignment align =
        (text.anchor == TextAnchor::west ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    painter.drawText(QRectF(left, text.y - height / 2, width, height), align | Qt::TextSingleLine, text.text);
}

}  // namespace

// ---------------------------------------------------------------- canvas

SideTableCanvas::SideTableCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(names::SIDE_CANVAS.data()));
    // Auto-fill paints with the palette's Window role, so the panel colour set below is already
    // there when paintEvent starts, and a drawing needs no background rectangle.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme_color(theme::PANEL));
    setPalette(palette);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SideTableCanvas::set_layout(CanvasLayout layout) {
    layout_ = std::move(layout);
    // The drawings are keyed by size alone, so one kept from the old table would be found and
    // painted for the new one. References returned by drawing() end here.
    drawings_.clear();
    update();
}

// Keeps the layout's precondition of a width of at least 1. The fallback is used as it stands,
// without theme scaling.
int SideTableCanvas::drawing_width() const {
    const int w = width();
    return std::max(1, w == 0 ? SIDE_CANVAS_FALLBACK_WIDTH : w);
}

int SideTableCanvas::drawing_height() const {
    const int h = height();
    return h <= 0 ? std::numeric_limits<int>::max() : h;
}

// The reference points into the cache: it outlives later insertions, but not a clear, whether by
// set_layout or by the size limit below.
const CanvasDrawing& SideTableCanvas::drawing() {
    const std::pair<int, int> size{drawing_width(), drawing_height()};
    if (const auto found = drawings_.find(size); found != drawings_.end()) return found->second;
    // Sizes the panel will not come back to soon are let go.
    constexpr std::size_t kept_sizes = 16;
    // The whole cache goes at once: with 16 sizes kept, a 17th empties it and is then the only one
    // held. Clearing has to come before the insertion, or the new drawing would go too.
    if (drawings_.size() >= kept_sizes) drawings_.clear();
    ++layouts_computed_;
    // Without a layout an empty drawing is stored and counted as well; its content height of 0
    // lets the canvas shrink.
    return drawings_.emplace(size, layout_ ? layout_(size.first, size.second) : CanvasDrawing{}).first->second;
}

void SideTableCanvas::paintEvent(QPaintEvent*) {
    ++paints_;
    const CanvasDrawing& current = drawing();
    // A table taller than the panel makes the canvas as tall as the table, and the panel
    // scrolls to the rows below; a shorter one lets the canvas fill the panel again.
    const int content = static_cast<int>(std::ceil(current.content_height));
    // For a 300 px canvas and a 420.5 px table the minimum becomes 421. The canvas grows, and the
    // next paint looks up a drawing for the new size, with room for rows left out of this one.
    // Rounding down to 420 could leave the last row out for good. The comparison keeps a settled
    // canvas from asking for a new layout at each paint.
    if (minimumHeight() != content) setMinimumHeight(content);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const CanvasItem& item : current.items) {
        if (item.kind == CanvasItem::Kind::rect) {
            const CanvasRect& r = item.rect;
            painter.fillRect(QRectF(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0), theme_color(r.fill));
        } else {
            paint_text(painter, item.text);
        }
    }
}

void SideTableCanvas::mousePressEvent(QMouseEvent* event) {
    // The base handler marks the event as ignored, so the press also goes on to the parent widget.
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !on_click_) return;
    // The position is relative to the canvas, not the visible part, so it matches the hit boxes
    // however far the panel is scrolled. It is rounded to the nearest pixel: 10.6 becomes 11.
    const QPoint at = event->position().toPoint();
    on_click_(at.x(), at.y());
}

// ---------------------------------------------------------------- panel

SidePanel::SidePanel(QWidget* parent) : Panel(parent) {
    setObjectName(QString::fromLatin1(names::SIDE_PANEL.data()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const int pad_x = theme::scale(theme::PAD_MD);
    title_ = side_label(this, names::SIDE_TITLE, theme::MUTED_TEXT);
    title_->setContentsMargins(pad_x, theme::scale(9), pad_x, theme::scale(2));
    column->addWidget(title_);

    stage_ = side_label(this, names::SIDE_COOP_STAGE, theme::ACCENT);
    stage_->setContentsMargins(pad_x, 0, pad_x, theme::scale(2));
    column->addWidget(stage_);

    canvas_row_ = new QVBoxLayout();
    const int canvas_pad = theme::scale(10);
    canvas_row_->setContentsMargins(canvas_pad, 0, canvas_pad, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QString::fromLatin1(names::SIDE_CANVAS_SCROLL.data()));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the canvas fill the viewport but never go below its minimum height; paintEvent relies
    // on this to get either a full panel or a scrolling one.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }") +
                           vertical_scroll_bar_sheet());
    // Created without a parent because setWidget takes ownership of it.
    canvas_ = new SideTableCanvas();
    scroll_->setWidget(canvas_);
    scroll_->viewport()->setAutoFillBackground(false);
    canvas_row_->addWidget(scroll_);
    // The stretch of 1 gives the canvas row the spare height and keeps the toggle at the bottom.
    column->addLayout(canvas_row_, 1);

    auto* button_row = new QVBoxLayout();
    button_row->setContentsMargins(0, theme::scale(8), 0, theme::scale(10));
    toggle_ = new ThemedButton(this);
    toggle_->setObjectName(QString::fromLatin1(names::SIDE_TOGGLE.data()));
    toggle_->setFixedSize(theme::scale(SIDE_TOGGLE_WIDTH), theme::scale(SIDE_TOGGLE_HEIGHT));
    toggle_->setFont(to_qfont(theme::font_sm()));
    // The same look as an enabled set_toggle, so a first call with enabled true finds the sheet
    // already in place.
    toggle_->setStyleSheet(toggle_sheet(theme::PANEL_ALT, "#ffffff"));
    button_row->addWidget(toggle_, 0, Qt::AlignHCenter);
    column->addLayout(button_row);

    // The callback is looked up at each click, so it can be set or replaced after construction.
    QObject::connect(toggle_, &QPushButton::clicked, this, [this] {
        if (on_toggle_) on_toggle_();
    });
}

bool SidePanel::set_title(const QString& text) { return set_text_if_changed(title_, text); }

bool SidePanel::set_stage_line(const QString& text) {
    bool changed = set_text_if_changed(stage_, text);
    // With |= the call runs even when changed is already true; a short-circuiting || would skip
    // the remaining updates.
    changed |= set_visible_if_changed(stage_, !text.isEmpty());
    // The gap replaces the hidden line: an empty text gives the scaled 10 px, "Stage 2" gives 0.
    // The constructor starts at 0, so the gap first appears when an empty text is set.
    const int top = text.isEmpty() ? theme::scale(SIDE_CANVAS_TOP_GAP) : 0;
    QMargins margins = canvas_row_->contentsMargins();
    if (margins.top() != top) {
        margins.setTop(top);
        canvas_row_->setContentsMargins(margins);
        changed = true;
    }
    return changed;
}

bool SidePanel::set_toggle(const QString& text, bool enabled) {
    bool changed = set_text_if_changed(toggle_, text);
    changed |= set_enabled_if_changed(toggle_, enabled);
    changed |= set_style_sheet_if_changed(toggle_, enabled ? toggle_sheet(theme::PANEL_ALT, "#ffffff")
                                                           : toggle_sheet(theme::BTN_DISABLED, theme::MUTED_TEXT));
    return changed;
}

void SidePanel::set_on_canvas_click(std::function<void(int x, int y)> callback) {
    canvas_->set_on_click(std::move(callback));
}

// Read back from the layout, so the value is in scaled pixels.
int SidePanel::canvas_top_gap() const { return canvas_row_->contentsMargins().top(); }

}  // namespace quelvar::ui::tournament
