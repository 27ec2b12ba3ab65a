#pragma once
// Where the standings table's columns and rows go: the header strip and the painted rows both
// place their columns with these, so headers and cells line up at any width.
#include <cstddef>
#include <vector>

namespace quelvar::ui::tournament {

// The x boundaries of the shown columns over `width` (at least 1): 0, then each column's share
// of the width with its fraction dropped, added up, and the full width last, which the last
// column takes whatever is left.
std::vector<int> standings_column_boundaries(int width);

// Row height, the gap under each row and the totals row's height, through the table scale;
// the totals row is 1.3 rows, an exact half going to the even neighbour.
struct StandingsMetrics {
    int row_height = 30;
    int gap = 3;
    int totals_height = 39;
    bool operator==(const StandingsMetrics&) const = default;
};
StandingsMetrics standings_metrics();

// What `rows` stage rows and the totals row need, at least 1.
int standings_canvas_height(std::size_t rows, const StandingsMetrics& metrics);
// Where the totals row starts.
int standings_totals_top(std::size_t rows, const StandingsMetrics& metrics);

}  // namespace quelvar::ui::tournament
