/*
 * Paints the balance bar, the stage table with its header, and the history cards. Each setter
 * compares its input, and where sizes depend on it the scale too, with what it holds, and returns
 * false when nothing differs. Otherwise the painted widgets store the input, refit their height
 * and schedule a repaint, while the header only updates its labels. Header and rows take their
 * column edges from the same function, so they line up when both are equally wide. Row texts are
 * shortened in the setter and fitted to the column while painting.
 */
#include "ui/screens/knockout/knockout_canvases.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>

#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/outside_text.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/knockout/knockout_geometry.h"
#include "ui/screens/knockout/object_names.h"

namespace quelvar::ui::knockout {

// Shrinks the font one pixel at a time until the text fits or three quarters of the size is
// reached. From -12 the limit is -9, so it tries -12, -11, -10 and -9. The smallest font is
// returned even if the text is still too wide, so callers must truncate afterwards.
theme::FontDescription fitted_font(const QString& text, theme::FontDescription font, double max_width) {
    const int smallest = font.size * 3 / 4;  // sizes in pixels are negative
    for (;;) {
        const QFontMetricsF* metrics = canvas_font_metrics(font);
        if (!metrics || metrics->horizontalAdvance(text) <= max_width || font.size >= smallest) return font;
        // Moves a negative size towards zero, which makes the font smaller.
        ++font.size;
    }
}

namespace {

// Plain pixels, not scaled: the inset of left-aligned cells and the margin every clip keeps.
constexpr int CELL_INSET = 6;
// Twice CELL_INSET, so a left-aligned text starting 6 pixels in also ends at least 6 before the
// column's edge.
constexpr int CLIP_MARGIN = 12;
constexpr int ROW_HEIGHT = 34;
constexpr int ROW_GAP = 3;
constexpr int HEADER_HEIGHT = 30;
constexpr int HEADER_RADIUS = 4;
constexpr int HEADER_PADX = 4;
constexpr int CARD_HEIGHT = 34;
constexpr int CARD_GAP = 6;
constexpr int CARD_RADIUS = 5;
constexpr int TAG_WIDTH = 88;
constexpr int TAG_RADIUS = 4;
constexpr int TAG_PADX_BEFORE = 8;
constexpr int TAG_PADX_AFTER = 10;
// Applied above and below: at scale 1 a card of 34 leaves a tag 24 high.
constexpr int TAG_PADY = 5;

// A size given in pixels of the layouts, as the widget fonts are.
theme::FontDescription pixel_font(int size, bool bold) {
    // The minus sign marks the size as pixels.
    return theme::FontDescription{theme::font_family(), -theme::scale(size), bold};
}

}  // namespace

// --- balance bar ---

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
    setObjectName(qs(names::PROGRESS_BAR));
    // Qt leaves the background alone, so paintEvent has to fill the whole widget before it draws
    // the bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(progress_scale(26));
}

bool ProgressBar::set_bar(std::int64_t balance, std::int64_t goal, bool gold, bool goal_unlocked) {
    const theme::ScaleState& s = theme::scale_state();
    // Both scale factors belong to the key, so the same balance at a new scale still passes the
    // check and gets a new height and repaint.
    const Key key{balance, goal, gold, goal_unlocked, s.asset_scale, s.os_dpi_scale};
    if (key == key_) return false;
    key_ = key;
    count_widget_set();
    const int target = progress_scale(26);
    if (height() != target) setFixedHeight(target);
    update();
    return true;
}

double ProgressBar::fraction() const { return progress_fill_fraction(key_.balance, key_.goal, key_.goal_unlocked); }

void ProgressBar::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.fillRect(rect(), theme_color(theme::PANEL));
    // The scale comes from the stored key, so the geometry follows the values of the last set_bar
    // call.
    const ProgressBarGeometry g =
        progress_bar_geometry(width(), height(), fraction(), key_.asset_scale, key_.os_dpi_scale);
    draw_pill_bar(painter, g.left, g.top, g.right, g.bottom, theme_color(theme::PROGRESS_SILVER_FILL));
    if (g.fill_shown) {
        draw_pill_bar(painter, g.left, g.top, g.fill_end, g.bottom,
                      theme_color(key_.gold ? theme::ACCENT : theme::PROGRESS_GREEN));
    }
}

// --- stage table header ---

StandingsHeader::StandingsHeader(QWidget* parent) : QFrame(parent) {
    setObjectName(qs(names::STANDINGS_HEADER));
    setFixedHeight(theme::scale(HEADER_HEIGHT));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const QFont font = to_qfont(pixel_font(11, true));
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        auto* label = new QLabel(this);
        const std::string_view key = KNOCKOUT_STANDINGS_KEYS[i];
        label->setObjectName(qs(names::STANDINGS_HEADER_PREFIX) + qs(key));
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(qs(theme::TEXT)));
        // Uses the same alignment test as the cells below, so a heading sits over its column's
        // text.
        label->setAlignment(Qt::AlignVCenter | (standings_column_left_aligned(key) ? Qt::AlignLeft : Qt::AlignHCenter));
        labels_[i] = label;
    }
    // Runs once all labels exist, since it positions each of them.
    place_labels();
}

bool StandingsHeader::set_headers(const std::array<std::string, 7>& headers) {
    bool changed = false;
    // |= keeps the loop updating the remaining labels after the first change.
    for (std::size_t i = 0; i < labels_.size(); ++i) changed |= set_text_if_changed(labels_[i], qs(headers[i]));
    return changed;
}

void StandingsHeader::place_labels() {
    // Column i lies between bounds[i] and bounds[i + 1], so the list needs one more entry than
    // there are labels.
    const std::vector<int> bounds = knockout_standings_boundaries(width());
    const int pad = theme::scale(HEADER_PADX);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const int x0 = bounds[i] + pad;
        // A column from 0 to 100 with a pad of 4 gives a label at x 4 with width 92; a column
        // narrower than both pads gets width 0.
        const int w = std::max(0, bounds[i + 1] - bounds[i] - 2 * pad);
        labels_[i]->setGeometry(x0, 0, w, height());
    }
}

void StandingsHeader::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Labels are child widgets and don't move on a repaint, so each resize has to place them
    // again.
    place_labels();
}

void StandingsHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    draw_rounded_rect(painter, 0, 0, width(), height(), theme::scale(HEADER_RADIUS), theme_color(theme::PANEL_ALT),
                      Qt::NoPen);
}

// --- stage rows ---

StandingsCanvas::StandingsCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(qs(names::STANDINGS_CANVAS));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(1);
}

bool StandingsCanvas::set_rows(const std::vector<StandingsRowView>& rows, bool gold) {
    // The table scale is part of the key because row height and fonts depend on it: unchanged rows
    // at a new scale must still refit.
    Key key{rows, gold, theme::scale_state().table_scale};
    if (key == key_) return false;
    key_ = std::move(key);
    // Car and track names come from mods: what a cell can show of one is cut here once, not
    // converted whole on every paint.
    shown_cells_.clear();
    // Kept parallel to key_.rows: paintEvent uses one row index for both, so they must be rebuilt
    // together.
    shown_cells_.reserve(key_.rows.size());
    for (const StandingsRowView& row : key_.rows) {
        std::array<QString, 7>& cells = shown_cells_.emplace_back();
        for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = display_cut(qs(row.cells[c]));
    }
    count_widget_set();
    fit_height();
    update();
    return true;
}

void StandingsCanvas::fit_height() {
    const int pitch = theme::table_scale(ROW_HEIGHT) + theme::table_scale(ROW_GAP);
    // At scale 1 a row takes 34 + 3 = 37 pixels, so three rows need 111. Without rows the height
    // stays at 1.
    const int needed = std::max(1, static_cast<int>(key_.rows.size()) * pitch);
    if (needed == height()) return;
    setFixedHeight(needed);
    // Counts real height changes; a call that finds the height already right returns earlier.
    ++height_sets_;
}

void StandingsCanvas::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.fillRect(rect(), theme_color(theme::PANEL));
    const int w = std::max(1, width());
    const int row_height = theme::table_scale(ROW_HEIGHT);
    const int gap = theme::table_scale(ROW_GAP);
    last_boundaries_ = knockout_standings_boundaries(w);
    const theme::FontDescription font = theme::table_font(9);
    const theme::FontDescription prize_font = theme::table_font(9, true);
    for (std::size_t i = 0; i < key_.rows.size(); ++i) {
        const StandingsRowView& row = key_.rows[i];
        // Uses the same row height and gap as fit_height, so the last row ends inside the widget.
        const double y = static_cast<double>(i) * (row_height + gap);
        painter.fillRect(QRectF(0, y, w, row_height), theme_color(row.active ? theme::ROW_SUBSCRIBER : theme::PANEL));
        const QColor normal = row.active ? QColor(Qt::white) : theme_color(theme::MUTED_TEXT);
        for (std::size_t c = 0; c < KNOCKOUT_STANDINGS_KEYS.size(); ++c) {
            const std::string_view key = KNOCKOUT_STANDINGS_KEYS[c];
            const bool prize = key == "prize";
            const bool left = standings_column_left_aligned(key);
            const double x0 = last_boundaries_[c];
            const double x1 = last_boundaries_[c + 1];
            // For a column from 0 to 100 this leaves 88 pixels: a left-aligned text runs from 6 to
            // 94 at most.
            const double room = x1 - x0 - CLIP_MARGIN;
            const QString& shown = shown_cells_[i][c];
            // Only the prize is shrunk to stay readable in full; other cells keep the common font
            // and are just truncated.
            const theme::FontDescription cell_font = prize ? fitted_font(shown, prize_font, room) : font;
            QColor colour = normal;
            if (prize) {
                // The gold flag picks the colour family, and an active row takes the brighter
                // shade of it.
                colour = theme_color(key_.gold ? (row.active ? theme::ACCENT_HOVER : theme::ACCENT)
                                               : (row.active ? theme::PROGRESS_GREEN_BRIGHT : theme::PROGRESS_GREEN));
            }
            // Must measure with the font chosen above, or a shrunken prize would be cut although
            // it fits.
            const QString text = truncate_to_width(shown, cell_font, room);
            const QRectF box = left ? QRectF(x0 + CELL_INSET, y, x1 - x0 - CELL_INSET, row_height)
                                    : QRectF(x0, y, x1 - x0, row_height);
            draw_cell_text(painter, box, text, cell_font, colour, left);
        }
    }
}

// --- history cards ---

HistoryList::HistoryList(QWidget* parent) : QWidget(parent) {
    setObjectName(qs(names::HISTORY_LIST));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(1);
}

bool HistoryList::set_rows(const std::vector<HistoryRowView>& rows) {
    const double scale = theme::scale_state().ui_scale;
    // The scale is compared too, since card sizes depend on it and equal rows would otherwise keep
    // their old height.
    if (rows == rows_ && scale == ui_scale_) return false;
    rows_ = rows;
    ui_scale_ = scale;
    shown_.clear();
    shown_.reserve(rows_.size());
    for (const HistoryRowView& row : rows_)
        shown_.push_back({display_cut(qs(row.tag_text)), display_cut(qs(row.detail_text))});
    count_widget_set();
    fit_height();
    update();
    return true;
}

void HistoryList::fit_height() {
    const int pitch = theme::scale(CARD_HEIGHT) + theme::scale(CARD_GAP);
    const int needed = std::max(1, static_cast<int>(rows_.size()) * pitch);
    if (needed != height()) setFixedHeight(needed);
}

QRect HistoryList::card_rect(std::size_t index) const {
    // The pitch has to equal the one in fit_height. At scale 1 it is 34 + 6 = 40, so card 2 starts
    // at y 80.
    const int pitch = theme::scale(CARD_HEIGHT) + theme::scale(CARD_GAP);
    return QRect(0, static_cast<int>(index) * pitch, width(), theme::scale(CARD_HEIGHT));
}

void HistoryList::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const theme::FontDescription tag_font = pixel_font(10, true);
    const theme::FontDescription detail_font = pixel_font(12, false);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const HistoryRowView& row = rows_[i];
        const QRect card = card_rect(i);
        draw_rounded_rect(painter, card.left(), card.top(), card.right() + 1, card.bottom() + 1,
                          theme::scale(CARD_RADIUS), theme_color(theme::PANEL_ALT), Qt::NoPen);
        const int pady = theme::scale(TAG_PADY);
        // With scaling at 1 and a card 400 wide, the tag runs from x 8 to 96, the detail starts at
        // 106 and its width is 399 - 106 - 6 = 287.
        const QRectF tag(card.left() + theme::scale(TAG_PADX_BEFORE), card.top() + pady, theme::scale(TAG_WIDTH),
                         card.height() - 2 * pady);
        QColor tag_colour = theme_color(row.tag_colour);
        // The colour may be a theme token or a plain colour name; if the theme lookup gives no
        // valid colour, the text is handed to QColor directly.
        if (!tag_colour.isValid()) tag_colour = QColor(qs(row.tag_colour));
        // QRectF's right and bottom are true end edges, so no + 1 is needed here, unlike for the
        // card's QRect.
        draw_rounded_rect(painter, tag.left(), tag.top(), tag.right(), tag.bottom(), theme::scale(TAG_RADIUS),
                          tag_colour, Qt::NoPen);
        // The 4 pixels keep a full-length text off the tag's rounded ends.
        draw_cell_text(painter, tag, truncate_to_width(shown_[i].tag, tag_font, tag.width() - 4), tag_font,
                       QColor(Qt::white), false);
        const double detail_x = tag.right() + theme::scale(TAG_PADX_AFTER);
        // Clamped at zero, since a narrow list can end before the detail column begins.
        const QRectF detail(detail_x, card.top(), std::max(0.0, card.right() - detail_x - CELL_INSET), card.height());
        draw_cell_text(painter, detail, truncate_to_width(shown_[i].detail, detail_font, detail.width()), detail_font,
                       theme_color(theme::MUTED_TEXT), true);
    }
}

}  // namespace quelvar::ui::knockout
