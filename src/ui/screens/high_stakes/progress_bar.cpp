/*
 * Keeps the four values that decide the bar's look and paints track and fill from them. set_view
 * drops a view that would leave the bar the same, otherwise it stores the values and schedules a
 * repaint. paintEvent then derives the fraction and geometry at the current size and keeps the
 * geometry for last_geometry().
 */
#include "ui/screens/high_stakes/progress_bar.h"

#include <QPainter>

#include "ui/foundation/canvas.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/high_stakes/object_names.h"

namespace quelvar::ui::high_stakes {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
    setObjectName(qs(names::PROGRESS_BAR));
    // Tells Qt not to clear the background first, which obliges paintEvent to cover the whole
    // rectangle. Its opening fillRect does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(progress_scale(PROGRESS_CANVAS_HEIGHT));
}

bool ProgressBar::set_view(const ProgressView& view) {
    // ProgressView also carries captions and colours for other widgets; a change in those alone
    // doesn't repaint the bar.
    if (view.value == value_ && view.goal == goal_ && view.inherited_unlock == inherited_ && view.gold == gold_)
        return false;
    value_ = view.value;
    goal_ = view.goal;
    inherited_ = view.inherited_unlock;
    gold_ = view.gold;
    count_widget_set();
    update();
    return true;
}

// The inherited unlock counts only while the gold flag is off; with gold on, the fill is computed
// without it.
double ProgressBar::fill_fraction() const { return progress_fill_fraction(value_, goal_, inherited_ && !gold_); }

void ProgressBar::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.fillRect(rect(), theme_color(theme::PANEL));
    last_geometry_ = progress_bar_geometry(width(), height(), fill_fraction(), progress_scale(PROGRESS_MIN_WIDTH),
                                           progress_scale(PROGRESS_CANVAS_HEIGHT), progress_scale(PROGRESS_BAR_HEIGHT),
                                           progress_scale(PROGRESS_SIDE_INSET));
    const ProgressBarGeometry& g = last_geometry_;
    draw_pill_bar(painter, g.left, g.top, g.right, g.bottom, theme_color(theme::PROGRESS_SILVER_FILL));
    // An empty fill is skipped, so no pill caps show at the left end.
    if (g.fill_end > g.left)
        draw_pill_bar(painter, g.left, g.top, g.fill_end, g.bottom,
                      theme_color(gold_ ? theme::ACCENT : theme::PROGRESS_GREEN));
}

}  // namespace quelvar::ui::high_stakes
