/*
 * Paints the standings rows and, below them, a rounded totals bar. A changed view is stored, the
 * widget's height is refitted to the row count and a repaint is scheduled. Each paint works out
 * the column boundaries from the current width, and rows and totals share them, so the totals
 * stand under their columns. Reading a shown cell goes through the same fitting as painting, so
 * both give the same text at the same width.
 */
#include "ui/screens/tournament/standings_canvas.h"

#include <QPainter>

#include "config/tournament_standings.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::tournament {

namespace {

// Plain pixels, not scaled: the inset of left-aligned texts and the margin every clip keeps.
constexpr int CELL_INSET = 6;
constexpr int CLIP_MARGIN = 12;

// The rows' font.
theme::FontDescription row_cell_font() { return theme::table_font(9); }

// A row cell's text as the column between x0 and x1 holds it.
QString fitted_cell(const QString& raw, const theme::FontDescription& font, double x0, double x1) {
    // A column from 100 to 160 leaves 60 - 12 = 48 px for its text.
    return truncate_to_width(raw, font, x1 - x0 - CLIP_MARGIN);
}

}  // namespace

StandingsCanvas::StandingsCanvas(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // widget itself, the gaps between rows included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The layout decides the width without regard to a size hint, while the height stays the one
    // set by fit_height.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Gives fit_height a fixed height to compare with. Without it, a default height that happened
    // to equal the needed one would make it return with the height never fixed.
    setFixedHeight(1);
    fit_height();
}

bool StandingsCanvas::set_view(const StandingsView& view) {
    if (view == view_) return false;
    view_ = view;
    count_widget_set();
    fit_height();
    // Needed even when the height stays the same, as with an equal number of rows but other texts.
    update();
    return true;
}

void StandingsCanvas::fit_height() {
    const int needed = standings_canvas_height(view_.rows.size(), standings_metrics());
    // Skips a needless relayout and keeps height_sets_ a count of real changes.
    if (needed == height()) return;
    setFixedHeight(needed);
    ++height_sets_;
}

QString StandingsCanvas::shown_cell(std::size_t row, std::size_t column) const {
    const std::vector<int> bounds = standings_column_boundaries(std::max(1, width()));
    // A column needs both its edges, so n boundaries make n - 1 columns: with 5 of them, column 3
    // is the last one accepted.
    if (row >= view_.rows.size() || column + 1 >= bounds.size()) return {};
    const std::vector<std::string>& cells = view_.rows[row].cells;
    if (column >= cells.size()) return {};
    return fitted_cell(qs(cells[column]), row_cell_font(), bounds[column], bounds[column + 1]);
}

void StandingsCanvas::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.fillRect(rect(), theme_color(theme::PANEL));

    const int w = std::max(1, width());
    const StandingsMetrics m = standings_metrics();
    // Each column c reads entries c and c + 1, so this must hold one boundary more than there are
    // visible columns.
    last_boundaries_ = standings_column_boundaries(w);
    const auto& columns = config::TOURNAMENT_STANDINGS_VISIBLE;
    const theme::FontDescription row_font = row_cell_font();

    for (std::size_t i = 0; i < view_.rows.size(); ++i) {
        const StandingsRowView& row = view_.rows[i];
        // Rows repeat at row height plus gap: with 24 and 3, the third row (i = 2) starts at 54.
        const double y = static_cast<double>(i) * (m.row_height + m.gap);
        const QColor fg = row.active ? QColor(Qt::white) : theme_color(theme::MUTED_TEXT);
        painter.fillRect(QRectF(0, y, w, m.row_height), theme_color(row.active ? theme::ROW_SUBSCRIBER : theme::PANEL));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const double x0 = last_boundaries_[c];
            const double x1 = last_boundaries_[c + 1];
            // A row may hold fewer cells than there are columns; the rest are drawn as empty text.
            const QString raw = c < row.cells.size() ? qs(row.cells[c]) : QString();
            const QString text = fitted_cell(raw, row_font, x0, x1);
            const bool score = columns[c].key == "score";
            // The score stays white in an inactive row, where the other cells are muted.
            const QColor colour = score && !text.isEmpty() ? QColor(Qt::white) : fg;
            // A left-aligned column from 100 to 160 gets a box from 106 to 160. Its text was cut
            // to 48 px, so it ends by 154 and keeps 6 px clear on the right too.
            const QRectF box = columns[c].left_aligned ? QRectF(x0 + CELL_INSET, y, x1 - x0 - CELL_INSET, m.row_height)
                                                       : QRectF(x0, y, x1 - x0, m.row_height);
            draw_cell_text(painter, box, text, row_font, colour, columns[c].left_aligned);
        }
        // No line follows the last row, which has the totals bar below it.
        if (config::SHOW_STANDINGS_SEPARATORS && i + 1 < view_.rows.size()) {
            painter.setPen(QPen(theme_color(theme::BORDER_LIGHT), theme::table_scale(1)));
            // The line runs through the middle of the gap. Dividing by 2.0 keeps the half pixel: a
            // row at 54 with height 24 and gap 3 gives 79.5.
            const double line_y = y + m.row_height + m.gap / 2.0;
            painter.drawLine(QPointF(0, line_y), QPointF(w, line_y));
        }
    }

    const double top = standings_totals_top(view_.rows.size(), m);
    painter.setRenderHint(QPainter::Antialiasing);
    draw_rounded_rect(painter, 0, top, w, top + m.totals_height, theme::table_scale(4), theme_color(theme::PANEL_ALT),
                      Qt::NoPen);
    // Smoothing is wanted for the bar's round corners only, so it is turned off again before the
    // texts.
    painter.setRenderHint(QPainter::Antialiasing, false);

    std::size_t score_column = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].key == "score") score_column = c;
    }
    const int label_x = theme::table_scale(12);
    const theme::FontDescription label_font = theme::table_font(11, true);
    // The label may run across the columns before the score but stops short of it: with the score
    // at 300 and label_x at 12 it gets 300 - 12 - 12 = 276 px.
    const QString label =
        truncate_to_width(qs(view_.totals.label), label_font, last_boundaries_[score_column] - label_x - CLIP_MARGIN);
    draw_cell_text(painter, QRectF(label_x, top, w - label_x, m.totals_height), label, label_font,
              theme_color(theme::TEXT), true);

    struct TotalsCell {
        std::string_view key;
        // A reference into view_, which is enough because the array lives only for this paint.
        const std::string& text;
        theme::FontDescription font;
        std::string_view colour;
    };
    const TotalsCell cells[] = {
        {"score", view_.totals.score, theme::table_font(15, true), theme::ACCENT},
        {"restarts", view_.totals.restarts, theme::table_font(11), theme::TEXT},
        {"time", view_.totals.time, theme::table_font(10), theme::TEXT},
    };
    for (const TotalsCell& cell : cells) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // Totals find their column by key, so they follow a reordered table, and one whose
            // column is not visible is not painted.
            if (columns[c].key != cell.key) continue;
            const double x0 = last_boundaries_[c];
            const double x1 = last_boundaries_[c + 1];
            draw_cell_text(painter, QRectF(x0, top, x1 - x0, m.totals_height), qs(cell.text), cell.font,
                      theme_color(cell.colour), false);
        }
    }
}

}  // namespace quelvar::ui::tournament
