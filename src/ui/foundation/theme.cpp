/*
 * Holds the scale factors and the font choice in file-wide state and turns unscaled sizes into
 * pixel sizes and font descriptions. scale_arguments only computes a set of factors; nothing
 * changes until set_scale stores them. Sizes and descriptions are worked out from the state at the
 * moment of the call, so ones built earlier do not follow a later change. There is no locking.
 */
#include "ui/foundation/theme.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/values.h"

namespace quelvar::ui::theme {
namespace {

ScaleState g_scale;

struct FontState {
    std::string family;
    std::filesystem::path regular;
    std::filesystem::path bold;
};

std::optional<std::string> font_family_env() {
    // The name is a string_view, which need not end in a null character, so it is copied into a
    // string for getenv.
    const char* value = std::getenv(std::string(FONT_FAMILY_ENV).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

FontState& fonts() {
    // The environment is read on first use and then only by reset_fonts.
    static FontState state{initial_font_family(font_family_env()), {}, {}};
    return state;
}

// The minus sign marks the size as pixels in FontDescription.
FontDescription widget_font(int size, bool bold) { return {font_family(), -scale(size), bold}; }

int scaled(double value, double factor) {
    // 13 at 1.25 is 16.25 and gives 16; 2.5 gives 2. Zero also gives 1, so a size that must vanish
    // cannot go through here.
    return std::max(1, static_cast<int>(values::round_half_even(value * factor)));
}

}  // namespace

const ScaleState& scale_state() { return g_scale; }

void set_scale(double factor, std::optional<double> asset_factor, std::optional<double> table_factor,
               std::optional<double> os_dpi_factor, std::optional<double> max_fit_factor) {
    g_scale.ui_scale = factor;
    // ui_scale is stored first because absent asset and table factors take the new value.
    g_scale.asset_scale = asset_factor.value_or(g_scale.ui_scale);
    g_scale.table_scale = table_factor.value_or(g_scale.ui_scale);
    g_scale.os_dpi_scale = os_dpi_factor.value_or(1.0);
    g_scale.max_fit_scale = max_fit_factor.value_or(3.0);
}

void reset_scale() { g_scale = ScaleState{}; }

int scale(double value) { return scaled(value, g_scale.ui_scale); }
int asset_scale(double value) { return scaled(value, g_scale.asset_scale); }
int table_scale(double value) { return scaled(value, g_scale.table_scale); }
int text_pixels(double value) { return text_pixels_at(value, g_scale.asset_scale, g_scale.os_dpi_scale); }
int text_pixels_at(double value, double asset_factor, double os_dpi_factor) {
    // A DPI factor of 1.5 gives 1.2; anything at or below 1.25 gives 1.0, so text never shrinks
    // here.
    const double dpi_factor = std::max(1.0, os_dpi_factor / 1.25);
    return std::max(1, static_cast<int>(values::round_half_even(value * asset_factor * dpi_factor)));
}
double os_dpi_scale() { return g_scale.os_dpi_scale; }
double max_fit_scale() { return g_scale.max_fit_scale; }

ScaleState scale_arguments(double factor, double os_dpi, double work_width, double work_height) {
    ScaleState args;
    args.ui_scale = factor;
    const double dpi = os_dpi > 0 ? os_dpi : 1.0;
    args.os_dpi_scale = dpi;
    // With factor 1, a DPI of 1.0 gives 0.8 for assets and tables; 1.5 gives 1.0 for assets and
    // 1.2 for tables.
    args.asset_scale = factor * std::min(1.0, dpi / 1.25);
    args.table_scale = std::min(3.0, factor * dpi / 1.25);
    // The tighter side decides: 1920 x 1040 at DPI 1.0 gives about 1.26 by width and 1.10 by
    // height, so 1.10. Any unknown input gives 3.0.
    args.max_fit_scale = (work_width > 0 && work_height > 0 && os_dpi > 0)
                             ? std::min(0.95 * work_width / (1450 * dpi), 0.95 * work_height / (900 * dpi))
                             : 3.0;
    return args;
}

std::string initial_font_family(const std::optional<std::string>& env_value) {
    if (env_value && !env_value->empty()) return *env_value;
    return std::string(BUNDLED_FONT_FAMILY);
}

std::string font_family() { return fonts().family; }
void set_font_family(std::string family) { fonts().family = std::move(family); }

void reset_fonts() { fonts() = FontState{initial_font_family(font_family_env()), {}, {}}; }

std::string bundled_font_dirname() {
    std::string name(BUNDLED_FONT_FAMILY);
    std::erase(name, ' ');
    return name;
}

void set_font_ttf_paths(const std::filesystem::path& regular, const std::filesystem::path& bold) {
    fonts().regular = regular;
    fonts().bold = bold.empty() ? regular : bold;
}

std::filesystem::path font_ttf_path(bool bold) { return bold ? fonts().bold : fonts().regular; }

FontDescription font(int size, bool bold) { return {font_family(), scale(size), bold}; }

FontDescription table_font(int size, bool bold) {
    // Size 12 becomes 20 pixels before the table factor. Rounding happens here and again in
    // table_scale.
    const double pixels_at_layout_dpi = values::round_half_even(size * 5.0 / 3.0);
    return {font_family(), -table_scale(pixels_at_layout_dpi), bold};
}

FontDescription font_xs(bool bold) { return widget_font(FONT_XS, bold); }
FontDescription font_sm(bool bold) { return widget_font(FONT_SM, bold); }
FontDescription font_subhead(bool bold) { return widget_font(FONT_SUBHEAD, bold); }
FontDescription font_md(bool bold) { return widget_font(FONT_MD, bold); }
FontDescription font_lg(bool bold) { return widget_font(FONT_LG, bold); }
FontDescription font_xl(bool bold) { return widget_font(FONT_XL, bold); }
FontDescription font_2xl(bool bold) { return widget_font(FONT_2XL, bold); }

}  // namespace quelvar::ui::theme
