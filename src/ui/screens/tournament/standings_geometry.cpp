/*
 * Turns a width, a row count and the table scale into whole-pixel positions for the standings
 * table. The height builds on the totals row's top, and both take the metrics as an argument, so
 * one set can serve a whole layout pass.
 */
#include "ui/screens/tournament/standings_geometry.h"

#include <algorithm>

#include "config/tournament_standings.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::tournament {

std::vector<int> standings_column_boundaries(int width) {
    static const std::vector<int> weights = [] {
        std::vector<int> w;
        for (const config::StandingsColumn& column : config::TOURNAMENT_STANDINGS_VISIBLE) w.push_back(column.weight);
        return w;
    }();
    return weighted_column_boundaries(width, weights);
}

StandingsMetrics standings_metrics() {
    StandingsMetrics metrics;
    metrics.row_height = theme::table_scale(30);
    metrics.gap = theme::table_scale(3);
    // 1.3 rows in whole tenths, so an exact half stays exact and goes to the even neighbour.
    const int tenths = metrics.row_height * 13;
    int whole = tenths / 10;
    const int rest = tenths % 10;
    // Row height 35 gives 455 tenths: 45 rest 5, odd, so 46. Row height 25 gives 325: 32 rest 5,
    // even, so 32.
    if (rest > 5 || (rest == 5 && whole % 2 == 1)) ++whole;
    metrics.totals_height = whole;
    return metrics;
}

int standings_totals_top(std::size_t rows, const StandingsMetrics& metrics) {
    return static_cast<int>(rows) * (metrics.row_height + metrics.gap);
}

int standings_canvas_height(std::size_t rows, const StandingsMetrics& metrics) {
    // Three rows at 30, 3 and 39 put the totals at 99 and need 141.
    return std::max(1, standings_totals_top(rows, metrics) + metrics.totals_height + metrics.gap);
}

}  // namespace quelvar::ui::tournament
