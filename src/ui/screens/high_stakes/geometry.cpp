/*
 * Turns plain sizes and scales into the screen's lengths, fractions and bar edges; the functions
 * keep no state, and no division meets a zero or negative divisor.
 */
#include "ui/screens/high_stakes/geometry.h"

#include <algorithm>
#include <cmath>

#include "ui/foundation/theme.h"

namespace quelvar::ui::high_stakes {

// Two stake buttons of 180 leave 170 of the panel; a third is 56.7 and half of that 28.3, so 28.
// Target cells of 194 give 23.7, so 24.
static_assert(STAKE_PAD_HALF == 28 && STAKE_PAD_FULL == 56);
static_assert(TARGET_PAD_HALF == 24 && TARGET_PAD_FULL == 48);

// The bar follows the rule the theme's text pixels follow: one rule, one place.
int progress_scale_at(double value, double asset_scale, double os_dpi_scale) {
    return theme::text_pixels_at(value, asset_scale, os_dpi_scale);
}

int progress_scale(double value) { return theme::text_pixels(value); }

double progress_fill_fraction(long long value, long long goal, bool inherited_unlock) {
    if (inherited_unlock) return 1.0;
    const double v = static_cast<double>(std::max(0LL, value));
    const double g = static_cast<double>(std::max(1LL, goal));
    return std::min(1.0, v / g);
}

// A 600 by 26 canvas with bar 16, inset 16, least width 520 and fraction 0.5 gives left 16, right
// 584, top 5, bottom 21 and fill_end 300.
ProgressBarGeometry progress_bar_geometry(int canvas_width, int canvas_height, double fill_fraction, int min_width,
                                          int canvas_height_wanted, int bar_height, int side_inset) {
    const int width = std::max(min_width, canvas_width);
    const int height = canvas_height > 0 ? canvas_height : canvas_height_wanted;
    ProgressBarGeometry g;
    g.left = side_inset;
    g.right = width - side_inset;
    const int gap = height - bar_height;
    // Rounded down, negative gaps included.
    g.top = gap >= 0 ? gap / 2 : -((-gap + 1) / 2);
    g.bottom = g.top + bar_height;
    g.fill_end = g.left + (g.right - g.left) * std::clamp(fill_fraction, 0.0, 1.0);
    return g;
}

double overlay_top_fraction(int top_row_bottom, int screen_height) {
    const double bottom = std::max(1, top_row_bottom + 6);
    const double total = std::max(1, screen_height);
    return std::min(0.95, std::max(0.0, bottom / total));
}

// Without a positive design width there is nothing to compare with, so lengths stay full; 1200 of
// 1600 gives 0.75.
double bet_row_fit(int screen_width, int design_width) {
    if (design_width <= 0 || screen_width >= design_width) return 1.0;
    return std::max(0.0, static_cast<double>(screen_width) / design_width);
}

int fitted(int scaled_length, double fit) {
    return std::max(1, static_cast<int>(std::lround(scaled_length * fit)));
}

}  // namespace quelvar::ui::high_stakes
