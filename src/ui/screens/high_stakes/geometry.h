#pragma once
// The high-stakes screen's own geometry: the pads that centre the two-column bet panels, the
// size rule of the progress bar, where its fill ends, and how far down the gold overlay starts.
// Free functions over plain numbers, so they are tested without widgets.
#include <array>
#include <string_view>

namespace quelvar::ui::high_stakes {

// Design widths of the bet row (layout pixels). Each panel shows its buttons in two columns;
// the width is split into three equal gaps round the two cells. A left cell gets the full pad
// outside and the half pad inside, a right cell the reverse, so two halves make the middle gap.
inline constexpr int PANEL_WIDTH = 530;
inline constexpr int STAKE_BUTTON_WIDTH = 180;
inline constexpr int TARGET_BUTTON_WIDTH = 150;
// Beside each target button: the multiplier label (38) after its gap (6).
inline constexpr int TARGET_MULTIPLIER_WIDTH = 38;
inline constexpr int TARGET_MULTIPLIER_GAP = 6;

// Half of a third of what two cells leave of the panel, to the nearest whole pixel.
constexpr int half_pad(int cell_width) {
    const double gap = (PANEL_WIDTH - 2.0 * cell_width) / 3.0;
    const double half = gap / 2.0;
    return static_cast<int>(half + 0.5);
}
inline constexpr int STAKE_PAD_HALF = half_pad(STAKE_BUTTON_WIDTH);
inline constexpr int STAKE_PAD_FULL = 2 * STAKE_PAD_HALF;
inline constexpr int TARGET_PAD_HALF = half_pad(TARGET_BUTTON_WIDTH + TARGET_MULTIPLIER_GAP + TARGET_MULTIPLIER_WIDTH);
inline constexpr int TARGET_PAD_FULL = 2 * TARGET_PAD_HALF;

// How much of its design size the bet row and the slot row's margins keep on a screen of
// `screen_width` (the screen's design width `design_width`): all of it on a design-wide screen or
// wider, proportionally less on a narrower one, so its buttons stay inside their panels.
double bet_row_fit(int screen_width, int design_width);
// A design length at that share, in whole pixels (half away from zero), at least 1.
int fitted(int scaled_length, double fit);

// The step and target keys in the order the panels place them: left, right, then the next row.
inline constexpr std::array<std::string_view, 4> STAKE_STEP_KEYS = {"10", "100", "1000", "max"};
inline constexpr std::array<std::string_view, 4> TARGET_KEYS = {"top10", "top5", "top3", "first"};
// The last-result cards, left to right.
inline constexpr std::array<std::string_view, 3> LAST_RESULT_KEYS = {"finished", "target", "payout"};
// The developer buttons, left to right.
inline constexpr std::array<std::string_view, 5> CHEAT_KEYS = {"reset", "plus_small", "plus_large", "minus_small",
                                                              "minus_large"};

// A design size of the progress bar in its own pixels: the asset scale times the display scale
// beyond 125 % (a display up to 125 % counts as 1), halves to even, at least 1.
int progress_scale_at(double value, double asset_scale, double os_dpi_scale);
// The same at the theme's current scales.
int progress_scale(double value);

// Design sizes of the bar, each taken through progress_scale.
inline constexpr int PROGRESS_CANVAS_HEIGHT = 26;
inline constexpr int PROGRESS_MIN_WIDTH = 520;
inline constexpr int PROGRESS_BAR_HEIGHT = 16;
inline constexpr int PROGRESS_SIDE_INSET = 16;

// How much of the track the fill covers: value over goal, value at least 0, goal at least 1,
// at most the whole track; the whole track when the silver balance is inherited from another
// preset's unlock.
double progress_fill_fraction(long long value, long long goal, bool inherited_unlock);

// Where the bar goes on a canvas of the given size (pixels of the bar's own scale).
struct ProgressBarGeometry {
    double left = 0;
    double right = 0;
    int top = 0;
    int bottom = 0;
    // The end of the fill; no fill is drawn when it is not right of `left`.
    double fill_end = 0;
    bool operator==(const ProgressBarGeometry&) const = default;
};
// The track spans at least the least drawing width (a narrower canvas cuts it at its right
// edge) less the insets either side, centred in the height (rounded down); a canvas that
// reports no height draws at the canvas height the bar asks for.
ProgressBarGeometry progress_bar_geometry(int canvas_width, int canvas_height, double fill_fraction,
                                          int min_width, int canvas_height_wanted, int bar_height, int side_inset);

// The gold overlay covers the screen from just under the top row (its lower edge plus 6) to the
// bottom: its top as a fraction of the screen's height, within 0 .. 0.95, so at least the lowest
// 5 % is always covered (before the screen is laid out as well).
double overlay_top_fraction(int top_row_bottom, int screen_height);

}  // namespace quelvar::ui::high_stakes
