#pragma once
// Where the knockout screen's painted parts go, from plain sizes: the stage table's columns,
// the gold overlay's top edge, the balance bar's box and fill, and the bar's own pixel scale.
// The screen asks these again on every resize, so they take sizes and factors, not widgets.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quelvar::ui::knockout {

// The stage table's columns in display order and their width weights (100 in all); the header
// strip and the painted rows both use them.
inline constexpr std::array<std::string_view, 7> KNOCKOUT_STANDINGS_KEYS = {"stage",  "prize", "grid", "finish",
                                                                          "status", "track", "car"};
inline constexpr std::array<int, 7> KNOCKOUT_STANDINGS_WEIGHTS = {8, 9, 9, 9, 13, 26, 26};
// Status, track and car read from the left; the others are centred.
bool standings_column_left_aligned(std::string_view key);

// The x boundaries of the seven columns over `width` (at least 1).
std::vector<int> knockout_standings_boundaries(int width);

// The gold overlay's top, as a fraction of the screen height, while the screen is not taller
// than its top row (before the first layout).
inline constexpr double TOP_ROW_FALLBACK_OVERLAY_RELY = 0.22;
// Space between the top row and the overlay, pixels.
inline constexpr int OVERLAY_TOP_ROW_GAP = 6;
// The overlay's top as a fraction of the screen height: the fallback while the screen height
// (at least 1) is not above the top row's bottom (its lower edge plus the gap, at least 1);
// otherwise that bottom over the height, held within 0 .. 0.95.
double gold_overlay_top(int top_row_lower_edge, int screen_height);

// A design size as bar pixels: max(1, value x asset scale x max(1, os DPI / 1.25)), halves to
// even. Up to 125 % system scaling the DPI plays no part; at 150 % it adds a fifth.
int progress_scale(double value, double asset_scale, double os_dpi_scale);
// The same with the theme's factors.
int progress_scale(double value);

// How full the balance bar is: all of it once the goal is unlocked, else balance over goal
// (balance at least 0, goal at least 1), at most 1.
double progress_fill_fraction(std::int64_t balance, std::int64_t goal, bool goal_unlocked);

// The bar inside a canvas of `width` x `height` pixels: the track from the side inset to the
// width (at least the design width) less the inset, vertically centred; the fill from the
// left edge to `fill_end`, drawn only when that lies right of the left edge.
struct ProgressBarGeometry {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    double fill_end = 0;
    bool fill_shown = false;
    bool operator==(const ProgressBarGeometry&) const = default;
};
ProgressBarGeometry progress_bar_geometry(int width, int height, double fraction, double asset_scale,
                                          double os_dpi_scale);
ProgressBarGeometry progress_bar_geometry(int width, int height, double fraction);

}  // namespace quelvar::ui::knockout
