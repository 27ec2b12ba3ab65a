/*
 * Keeps one shared set of scale factors and turns unscaled sizes into whole pixels with them.
 * scale_arguments works out a set without storing it; set_scale stores one, and the getters read
 * what was stored last, so a size taken earlier does not follow a later change.
 */
#include "ui/theme.h"

#include <algorithm>

#include "core/values.h"

namespace quelvar::ui::theme {
namespace {

ScaleState g_scale;

// The result is at least 1, so a thin border or gap survives a small factor; a value of 0 also
// becomes 1.
int scaled(double value, double factor) {
    return std::max(1, static_cast<int>(values::round_half_even(value * factor)));
}

}  // namespace

const ScaleState& scale_state() { return g_scale; }

void set_scale(double factor, std::optional<double> asset_factor, std::optional<double> table_factor,
               std::optional<double> os_dpi_factor, std::optional<double> max_fit_factor) {
    g_scale.ui_scale = factor;
    // Falls back to the ui_scale assigned just above, so that assignment has to come first.
    g_scale.asset_scale = asset_factor.value_or(g_scale.ui_scale);
    g_scale.table_scale = table_factor.value_or(g_scale.ui_scale);
    g_scale.os_dpi_scale = os_dpi_factor.value_or(1.0);
    g_scale.max_fit_scale = max_fit_factor.value_or(3.0);
}

void reset_scale() { g_scale = ScaleState{}; }

int scale(double value) { return scaled(value, g_scale.ui_scale); }
int asset_scale(double value) { return scaled(value, g_scale.asset_scale); }
int table_scale(double value) { return scaled(value, g_scale.table_scale); }
double os_dpi_scale() { return g_scale.os_dpi_scale; }
double max_fit_scale() { return g_scale.max_fit_scale; }

ScaleState scale_arguments(double factor, double os_dpi, double work_width, double work_height) {
    ScaleState args;
    args.ui_scale = factor;
    const double dpi = os_dpi > 0 ? os_dpi : 1.0;
    args.os_dpi_scale = dpi;
    // With factor 1 and dpi 1.0 the asset and table scales are both 0.8; at dpi 2.5 assets stop at
    // 1 while tables reach 2.
    args.asset_scale = factor * std::min(1.0, dpi / 1.25);
    args.table_scale = std::min(3.0, factor * dpi / 1.25);
    args.max_fit_scale = (work_width > 0 && work_height > 0 && os_dpi > 0)
                             ? std::min(0.95 * work_width / (1450 * dpi), 0.95 * work_height / (900 * dpi))
                             : 3.0;
    return args;
}

}  // namespace quelvar::ui::theme
