/*
 * Paints settled rounds as rows from a stored view and lays each row out afresh at the current
 * width. set_view keeps two copies: the full view, used for comparison and for the row count, and
 * one with shortened texts, used for measuring and drawing. It then fits the height and asks for a
 * repaint. paintEvent measures the credit column once, then has history_row_geometry place each
 * row. fit_height and paintEvent must use the same row height and gap, or the last rows would fall
 * outside the widget.
 */
#include "ui/screens/high_stakes/history_table.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/high_stakes/object_names.h"

namespace quelvar::ui::high_stakes {

namespace history_table_detail {

theme::FontDescription badge_font() { return theme::font(10, true); }
theme::FontDescription bet_font() { return theme::font(11, false); }
theme::FontDescription delta_font() { return theme::font(12, true); }

void draw_text(QPainter& painter, const QRect& box, const QString& text, const theme::FontDescription& font,
               const QColor& colour, Qt::Alignment align) {
    // A narrow widget can leave the bet box with zero width, and then nothing is drawn instead of
    // a cut-down text.
    if (text.isEmpty() || box.width() <= 0) return;
    painter.setFont(to_qfont(font));
    painter.setPen(colour);
    painter.drawText(box, Qt::TextSingleLine | Qt::AlignVCenter | align, truncate_to_width(text, font, box.width()));
}

}  // namespace history_table_detail

// With scaling at 1, width 300 and delta_width 72, the badge covers x 8 to 73, the delta starts at
// 300 - 8 - 72 = 220 and the bet starts at 84 with width 220 - 8 - 84 = 128. The clamps keep sizes
// from going negative when the widget is narrower than its parts.
HistoryRowGeometry history_row_geometry(int width, int top, int row_height, int delta_width) {
    const int scale_8 = theme::scale(8);
    const int scale_10 = theme::scale(10);
    HistoryRowGeometry g;
    g.row = QRect(0, top, std::max(1, width), row_height);
    // The badge is inset by a sixth of the row above and below: a row of 30 gives an inset of 5
    // and a badge 20 high.
    const int inner_top = top + std::max(0, row_height / 6);
    const int inner_height = std::max(1, row_height - 2 * std::max(0, row_height / 6));
    const int badge_width = theme::scale(HISTORY_BADGE_WIDTH);
    g.badge = QRect(scale_8, inner_top, badge_width, inner_height);
    g.delta = QRect(std::max(0, width - scale_8 - delta_width), top, delta_width, row_height);
    // QRect::right() is the last pixel inside the rectangle, so the 1 steps to the first pixel
    // after the badge before the gap is added.
    const int bet_left = g.badge.right() + 1 + scale_10;
    g.bet = QRect(bet_left, top, std::max(0, g.delta.left() - scale_8 - bet_left), row_height);
    return g;
}

// Takes the widest change among all rows, rounded up and with a little padding, so one long number
// widens the column for every row and the bets still line up. Without font metrics the design
// width is used.
int history_delta_width(const HistoryView& view) {
    int width = theme::scale(HISTORY_DELTA_WIDTH);
    const QFontMetricsF* metrics = canvas_font_metrics(history_table_detail::delta_font());
    if (!metrics) return width;
    for (const HistoryRowView& row : view.rows)
        width = std::max(width, static_cast<int>(std::ceil(metrics->horizontalAdvance(row.delta))) + theme::scale(4));
    return width;
}

// Three rows of 30 with a gap of 6 need 108 pixels, the gap under the last row included.
int history_table_height(std::size_t rows, int row_height, int gap) {
    return std::max(1, static_cast<int>(rows) * (row_height + gap));
}

HistoryTable::HistoryTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromUtf8(names::HISTORY_TABLE.data(), names::HISTORY_TABLE.size()));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(1);
}

bool HistoryTable::set_view(const HistoryView& view) {
    // The comparison uses the uncut texts, so a change past the display cut still counts as a
    // change.
    if (view == view_) return false;
    view_ = view;
    // A round's texts come from stored and imported records: what a row can show of them is
    // cut here once, so a paint measures no more than a row's width.
    shown_ = view;
    for (HistoryRowView& row : shown_.rows) {
        row.finish = display_cut(row.finish);
        row.bet = display_cut(row.bet);
        row.delta = display_cut(row.delta);
    }
    count_widget_set();
    // Reads the row count from view_, so it has to run after the assignment above.
    fit_height();
    update();
    return true;
}

void HistoryTable::fit_height() {
    const int needed =
        history_table_height(view_.rows.size(), theme::scale(HISTORY_ROW_HEIGHT), theme::scale(HISTORY_ROW_GAP));
    if (needed != height()) setFixedHeight(needed);
}

void HistoryTable::paintEvent(QPaintEvent*) {
    using namespace history_table_detail;
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int row_height = theme::scale(HISTORY_ROW_HEIGHT);
    const int step = row_height + theme::scale(HISTORY_ROW_GAP);
    const QColor row_fill = theme_color(theme::PANEL_ALT);
    const int delta_width = history_delta_width(shown_);
    for (std::size_t i = 0; i < shown_.rows.size(); ++i) {
        const HistoryRowView& row = shown_.rows[i];
        const HistoryRowGeometry g = history_row_geometry(width(), static_cast<int>(i) * step, row_height, delta_width);
        // QRect's right and bottom are inclusive while the drawing call takes end edges, hence the
        // + 1 on both.
        draw_rounded_rect(painter, g.row.left(), g.row.top(), g.row.right() + 1, g.row.bottom() + 1,
                          theme::scale(HISTORY_ROW_RADIUS), row_fill, Qt::NoPen);
        const QColor badge = theme_color(row.positive ? theme::GREEN : theme::BTN_RED);
        draw_rounded_rect(painter, g.badge.left(), g.badge.top(), g.badge.right() + 1, g.badge.bottom() + 1,
                          theme::scale(HISTORY_BADGE_RADIUS), badge, Qt::NoPen);
        draw_text(painter, g.badge, row.finish, badge_font(), QColor(Qt::white), Qt::AlignHCenter);
        draw_text(painter, g.bet, row.bet, bet_font(), theme_color(theme::MUTED_TEXT), Qt::AlignLeft);
        draw_text(painter, g.delta, row.delta, delta_font(),
                  theme_color(row.positive ? theme::WIN_TEXT : theme::LOSS_TEXT), Qt::AlignRight);
    }
}

}  // namespace quelvar::ui::high_stakes
