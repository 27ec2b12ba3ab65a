#pragma once
// The round history of the high-stakes screen: one painted row per settled round, newest
// first: a coloured badge with the finish, the bet, and the credit change at the right. It
// paints what it was last given, in paintEvent, at its current width: a resize repaints and
// asks for nothing new. Its height follows the number of rows and is set only when that
// changes. Main thread only.
#include <cstdint>

#include <QRect>
#include <QWidget>

#include "ui/screens/high_stakes/views.h"

namespace quelvar::ui::high_stakes {

// Design pixels of one row (scaled by the theme).
inline constexpr int HISTORY_ROW_HEIGHT = 30;
inline constexpr int HISTORY_ROW_GAP = 6;
inline constexpr int HISTORY_ROW_RADIUS = 5;
inline constexpr int HISTORY_BADGE_WIDTH = 66;
inline constexpr int HISTORY_BADGE_RADIUS = 4;
inline constexpr int HISTORY_DELTA_WIDTH = 72;

// Where one row's parts go across `width` (scaled pixels), `top` being the row's top: the badge
// after an inset of 8, the bet after a gap of 10, the credit change right-aligned in
// `delta_width` with 8 either side (all inset and gaps scaled).
struct HistoryRowGeometry {
    QRect row;
    QRect badge;
    QRect bet;
    QRect delta;
    bool operator==(const HistoryRowGeometry&) const = default;
};
HistoryRowGeometry history_row_geometry(int width, int top, int row_height, int delta_width);
// The credit column: HISTORY_DELTA_WIDTH (scaled), or wider when a row's change needs it.
int history_delta_width(const HistoryView& view);
// The height `rows` rows need: each row and the gap under it; at least 1.
int history_table_height(std::size_t rows, int row_height, int gap);

class HistoryTable : public QWidget {
public:
    explicit HistoryTable(QWidget* parent = nullptr);

    // Takes the rows when they differ from the ones shown, repaints and sets the height they
    // need; whether anything changed.
    bool set_view(const HistoryView& view);
    const HistoryView& view() const { return view_; }

    std::uint64_t paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fit_height();

    HistoryView view_;
    HistoryView shown_;  // the rows as painted, their texts cut to a display length
    std::uint64_t paints_ = 0;
};

}  // namespace quelvar::ui::high_stakes
