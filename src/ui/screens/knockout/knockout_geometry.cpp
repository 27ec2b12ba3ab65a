/*
 * Works out positions for the knockout screen's painted parts from plain sizes, holding no state
 * of its own. The longer overloads take the scale factors as arguments and depend on nothing else;
 * the shorter ones read the theme's current factors, so their answer changes when the theme's
 * scale does.
 */
#include "ui/screens/knockout/knockout_geometry.h"

#include <algorithm>
#include <cmath>

#include "ui/foundation/canvas.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::knockout {

namespace {

constexpr int BAR_DESIGN_WIDTH = 520;
constexpr int BAR_DESIGN_CANVAS_HEIGHT = 26;
constexpr int BAR_DESIGN_HEIGHT = 16;
constexpr int BAR_DESIGN_INSET = 16;

}  // namespace

bool standings_column_left_aligned(std::string_view key) {
    return key == "status" || key == "track" || key == "car";
}

std::vector<int> knockout_standings_boundaries(int width) {
    return weighted_column_boundaries(width, KNOCKOUT_STANDINGS_WEIGHTS);
}

double gold_overlay_top(int top_row_lower_edge, int screen_height) {
    // With a lower edge of 150 and a height of 1000 the result is 156 / 1000 = 0.156. A lower edge
    // of 994 makes the bottom 1000, not below the height, so the fallback 0.22 comes back.
    const int bottom = std::max(1, top_row_lower_edge + OVERLAY_TOP_ROW_GAP);
    const int height = std::max(1, screen_height);
    if (height <= bottom) return TOP_ROW_FALLBACK_OVERLAY_RELY;
    return std::clamp(static_cast<double>(bottom) / height, 0.0, 0.95);
}

// The bar follows the rule the theme's text pixels follow: one rule, one place.
int progress_scale(double value, double asset_scale, double os_dpi_scale) {
    return theme::text_pixels_at(value, asset_scale, os_dpi_scale);
}

int progress_scale(double value) { return theme::text_pixels(value); }

double progress_fill_fraction(std::int64_t balance, std::int64_t goal, bool goal_unlocked) {
    if (goal_unlocked) return 1.0;
    // The two floors keep a debt from giving a negative fill and a zero goal from being divided
    // by: 250 of 1000 gives 0.25.
    const double b = static_cast<double>(std::max<std::int64_t>(0, balance));
    const double g = static_cast<double>(std::max<std::int64_t>(1, goal));
    return std::min(1.0, b / g);
}

ProgressBarGeometry progress_bar_geometry(int width, int height, double fraction, double asset_scale,
                                          double os_dpi_scale) {
    const auto scaled = [&](double v) { return progress_scale(v, asset_scale, os_dpi_scale); };
    const int w = std::max(scaled(BAR_DESIGN_WIDTH), width);
    const int h = height > 0 ? height : scaled(BAR_DESIGN_CANVAS_HEIGHT);
    const int bar_height = scaled(BAR_DESIGN_HEIGHT);
    const int inset = scaled(BAR_DESIGN_INSET);
    ProgressBarGeometry g;
    g.left = inset;
    g.right = w - inset;
    // At a scale of one, 600 x 26 gives left 16, right 584, top 5 and bottom 21; a fraction of 0.5
    // then ends the fill at 300.
    g.top = static_cast<int>(std::floor((h - bar_height) / 2.0));
    g.bottom = g.top + bar_height;
    g.fill_end = g.left + (g.right - g.left) * std::clamp(fraction, 0.0, 1.0);
    g.fill_shown = g.fill_end > g.left;
    return g;
}

ProgressBarGeometry progress_bar_geometry(int width, int height, double fraction) {
    const theme::ScaleState& s = theme::scale_state();
    return progress_bar_geometry(width, height, fraction, s.asset_scale, s.os_dpi_scale);
}

}  // namespace quelvar::ui::knockout
