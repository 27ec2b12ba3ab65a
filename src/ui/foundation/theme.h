#pragma once
// How the interface looks and how big it is: the dark palette, the numeric tokens and the
// UI scale factors.
//
// The scaling rule, for every screen: a Qt logical pixel stands for one pixel of the 96-DPI
// layouts. Every size -- widget geometry, margins, spacings, radii and borders inside style
// sheets, font pixel sizes, drawn images -- goes through scale() (or asset_scale() /
// table_scale() where named), never a bare number. Qt's own high-DPI handling maps logical
// to device pixels on top of that.
#include <array>
#include <compare>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "services/modes/academy/catalogue.h"

namespace quelvar::ui::theme {

// --- colours (dark only) ---
namespace ramp {
inline constexpr std::string_view GRAY_975 = "#111111", GRAY_940 = "#151515", GRAY_920 = "#1a1a1a",
                                  GRAY_900 = "#1e1e1e", GRAY_850 = "#232323", GRAY_800 = "#282828",
                                  GRAY_750 = "#2e2e2e", GRAY_700 = "#333333", GRAY_600 = "#3a3a3a",
                                  GRAY_500 = "#404040", GRAY_450 = "#666666", GRAY_400 = "#555555",
                                  GRAY_300 = "#8e8e8e", GRAY_200 = "#b8b8b8", GRAY_100 = "#eeeeee";
inline constexpr std::string_view ORANGE_400 = "#F5A623", ORANGE_300 = "#FFB74D";
inline constexpr std::string_view BLUE_500 = "#2196F3", BLUE_300 = "#8ab4f8", BLUE_700 = "#1f639f",
                                  BLUE_600 = "#2d77c0";
inline constexpr std::string_view GREEN_600 = "#3d9140", GREEN_500 = "#4CAF50", GREEN_400 = "#53c657",
                                  GREEN_300 = "#59ff59";
inline constexpr std::string_view RED_200 = "#ffaaaa", RED_300 = "#d46a6a", RED_500 = "#E53935", RED_600 = "#C62828",
                                  RED_800 = "#8a2d2d", RED_700 = "#a33939";
inline constexpr std::string_view ROW_BLUE = "#263247", ROW_SILVER = "#3a3a3a", ROW_GOLD = "#463b1f";
inline constexpr std::string_view GOLD_400 = "#d4af37";
}  // namespace ramp

inline constexpr std::string_view BG = ramp::GRAY_940;
inline constexpr std::string_view MENU_BG = ramp::GRAY_975;
inline constexpr std::string_view DISPLAY_BG = ramp::GRAY_920;
inline constexpr std::string_view PANEL = ramp::GRAY_900;
inline constexpr std::string_view PANEL_ALT = ramp::GRAY_800;
inline constexpr std::string_view PANEL_BORDER_COLOR = ramp::GRAY_600;
inline constexpr std::string_view CARD_FILL = PANEL_ALT;
inline constexpr std::string_view CARD_BORDER_COLOR = ramp::GRAY_400;
inline constexpr std::string_view ACADEMY_STARS_BG = PANEL;
inline constexpr std::string_view BORDER = ramp::GRAY_600;
inline constexpr std::string_view BORDER_LIGHT = ramp::GRAY_400;
inline constexpr std::string_view SLOT_BG = ramp::GRAY_750;
// The dark tile a preview slot shows where it has no picture.
inline constexpr std::string_view PREVIEW_TILE_FILL = "#242424";
inline constexpr std::string_view BTN_DISABLED = ramp::GRAY_500;
inline constexpr std::string_view TEXT = ramp::GRAY_100;
inline constexpr std::string_view MUTED_TEXT = ramp::GRAY_200;
inline constexpr std::string_view SUBTLE_TEXT = ramp::GRAY_300;
inline constexpr std::string_view ACCENT = ramp::ORANGE_400;
inline constexpr std::string_view ACCENT_HOVER = ramp::ORANGE_300;
inline constexpr std::string_view NAV_ACTIVE = ramp::ORANGE_400;
// The main menu's button text: dark on the active (orange) button, white on the grey ones.
inline constexpr std::string_view NAV_ACTIVE_TEXT = "#000000";
inline constexpr std::string_view NAV_TEXT = "#ffffff";
inline constexpr std::string_view INFO = ramp::BLUE_500;
inline constexpr std::string_view WARNING_TEXT = ramp::ORANGE_300;
inline constexpr std::string_view LINK_TEXT = ramp::BLUE_300;
inline constexpr std::string_view UPDATE_LINK_TEXT = ramp::GREEN_300;
inline constexpr std::string_view OVERLAY_BG = ramp::GRAY_975;
inline constexpr std::string_view TEXT_ON_ACCENT = ramp::GRAY_975;
inline constexpr std::string_view DANGER_TEXT = ramp::RED_300;
inline constexpr std::string_view DANGER_GLYPH = ramp::RED_200;
inline constexpr std::string_view SUCCESS_TEXT = ramp::GREEN_500;
inline constexpr std::string_view WIN_TEXT = ramp::GREEN_400;
inline constexpr std::string_view LOSS_TEXT = ramp::RED_200;
inline constexpr std::string_view STAR_EMPTY = ramp::GRAY_450;
inline constexpr std::string_view BTN_WARN = "#cc7700";
inline constexpr std::string_view BTN_WARN_HOVER = "#e68a00";
inline constexpr std::string_view BTN_GOLD = "#775d08";
inline constexpr std::string_view BTN_GOLD_HOVER = "#8f7009";
inline constexpr std::string_view DISABLED_TEXT = ramp::GRAY_450;
inline constexpr std::string_view GOLD_OVERLAY_BG = "#101510";
inline constexpr std::string_view GOLD_OVERLAY_TEXT = "#ece3be";
inline constexpr std::string_view AVATAR_PLACEHOLDER = "#2d5f91";
inline constexpr std::string_view BADGE_PLACEHOLDER = ramp::GRAY_450;
inline constexpr std::string_view BADGE_OUTLINE = ramp::GRAY_975;
inline constexpr std::string_view BADGE_GOLD = ramp::GOLD_400;
inline constexpr std::string_view BADGE_SILVER = ramp::GRAY_200;
inline constexpr std::string_view BTN_BLUE = ramp::BLUE_700;
inline constexpr std::string_view BTN_BLUE_HOVER = ramp::BLUE_600;
inline constexpr std::string_view BTN_GRAY = ramp::GRAY_700;
inline constexpr std::string_view BTN_GRAY_HOVER = ramp::GRAY_500;
inline constexpr std::string_view BTN_RED = ramp::RED_800;
inline constexpr std::string_view BTN_RED_HOVER = ramp::RED_700;
inline constexpr std::string_view GREEN = ramp::GREEN_600;
inline constexpr std::string_view GREEN_HOVER = ramp::GREEN_500;
inline constexpr std::string_view PROGRESS_GREEN = ramp::GREEN_500;
inline constexpr std::string_view PROGRESS_GREEN_BRIGHT = ramp::GREEN_400;
inline constexpr std::string_view RED = ramp::RED_500;
inline constexpr std::string_view RED_DARK = ramp::RED_600;
inline constexpr std::string_view ROW_NORMAL = "#262626";
inline constexpr std::string_view ROW_ALT = ramp::GRAY_850;
inline constexpr std::string_view ROW_SUBSCRIBER = ramp::ROW_BLUE;
inline constexpr std::string_view ROW_SILVER = ramp::ROW_SILVER;
inline constexpr std::string_view ROW_GOLD = ramp::ROW_GOLD;
inline constexpr std::string_view ROW_GOLD_ACTIVE = "#5a4d18";
inline constexpr std::string_view ACADEMY_PLACEHOLDER_DEFAULT = academy::ACADEMY_PLACEHOLDER_DEFAULT;
inline constexpr std::string_view PROGRESS_FILL = ramp::ORANGE_400;
inline constexpr std::string_view PROGRESS_TRACK = "#2a1800";
inline constexpr std::string_view STAR_FILL = ramp::ORANGE_300;
inline constexpr std::string_view PROGRESS_SILVER_TRACK = ramp::GRAY_700;
inline constexpr std::string_view PROGRESS_SILVER_FILL = ramp::GRAY_200;
inline constexpr std::string_view PROGRESS_GOLD_TRACK = PROGRESS_TRACK;
inline constexpr std::string_view PROGRESS_GOLD_FILL = PROGRESS_FILL;
inline constexpr std::string_view GOLD_PANEL_BORDER = "#6b4200";
inline constexpr std::string_view CELEBRATE_GOLD = ramp::GOLD_400;

// The lesson catalogue fills its placeholder lessons from the same palette.
inline constexpr const auto& ACADEMY_PLACEHOLDER_COLORS = academy::ACADEMY_PLACEHOLDER_COLORS;

// --- numeric tokens (unscaled logical pixels / pixel font sizes) ---
inline constexpr int PANEL_RADIUS = 6;
inline constexpr int PANEL_BORDER_WIDTH = 0;
inline constexpr int PANEL_ACCENT_BORDER_WIDTH = 1;
inline constexpr int CARD_RADIUS = 5;
inline constexpr int PAD_XS = 4, PAD_SM = 8, PAD_MD = 12, PAD_LG = 16, PAD_XL = 24;
inline constexpr int RADIUS_SM = 4, RADIUS_MD = 8, RADIUS_LG = 12;
inline constexpr int FONT_XS = 12, FONT_SM = 13, FONT_SUBHEAD = 15, FONT_MD = 16, FONT_LG = 20, FONT_XL = 24,
                     FONT_2XL = 30;

// --- scale state: written once at start-up on the main thread, read afterwards ---
struct ScaleState {
    double ui_scale = 1.0;
    double asset_scale = 1.0;
    double table_scale = 1.0;
    double os_dpi_scale = 1.0;
    double max_fit_scale = 3.0;
};
const ScaleState& scale_state();

// Stores the factors; absent ones take the documented defaults. Nothing is clamped here.
void set_scale(double factor, std::optional<double> asset_factor = {}, std::optional<double> table_factor = {},
               std::optional<double> os_dpi_factor = {}, std::optional<double> max_fit_factor = {});
// Restores every factor to its start value (tests).
void reset_scale();

// max(1, round_half_even(value * factor)).
int scale(double value);
int asset_scale(double value);
int table_scale(double value);
// Pixel sizes of the plain text panels (their font, their wrap width): the asset factor, grown
// in proportion to the OS DPI above the 125 % the layouts were drawn at. max(1, halves to even).
int text_pixels(double value);
// The same for given factors.
int text_pixels_at(double value, double asset_factor, double os_dpi_factor);
double os_dpi_scale();
double max_fit_scale();

// The arguments the application shell hands to set_scale: `factor` is the applied user factor
// (already clamped and fitted), `os_dpi` the primary monitor's DPI / 96 (0 when unknown), the
// work area in device pixels (0 when unknown). The layouts were drawn at 125 %: below it
// assets and tables shrink with the DPI, above it tables grow (up to 3.0).
ScaleState scale_arguments(double factor, double os_dpi, double work_width, double work_height);

// --- fonts ---
// The family we ship (Debian's fonts-inter; see ui/fonts.h for where its files come from).
inline constexpr std::string_view BUNDLED_FONT_FAMILY = "Inter";
// Environment override of the UI family; an empty value counts as unset.
inline constexpr std::string_view FONT_FAMILY_ENV = "QUELVAR_FONT_FAMILY";

// A font as screens ask for it. `size` > 0 is in points, < 0 in pixels (its magnitude);
// every size in here has already been through the scale factors.
struct FontDescription {
    std::string family;
    int size = 0;
    bool bold = false;
    auto operator<=>(const FontDescription&) const = default;
};

// The UI family: QUELVAR_FONT_FAMILY when set and not empty, else BUNDLED_FONT_FAMILY,
// unless set_font_family replaced it. Descriptions read it when they are built.
std::string font_family();
void set_font_family(std::string family);
// The start value of the family for a given environment value.
std::string initial_font_family(const std::optional<std::string>& env_value);
// Re-reads the environment and forgets the font files (start-up and tests).
void reset_fonts();
// Folder and file-stem name of the shipped family: the family without blanks.
std::string bundled_font_dirname();

// The font files the family was registered from, for code that needs a file rather than a
// family. Empty until registration succeeded; an empty bold path means the regular one.
void set_font_ttf_paths(const std::filesystem::path& regular, const std::filesystem::path& bold = {});
std::filesystem::path font_ttf_path(bool bold = false);

// Plain canvases and text: scale(size) in points.
FontDescription font(int size, bool bold = false);
// Canvas tables: the size read as points at the 125 % the layouts were drawn for (x 5/3 gives
// pixels), scaled by the table factor, in pixels.
FontDescription table_font(int size, bool bold = false);
// The widget sizes, in pixels, scaled by the UI factor (Qt widgets do not scale fonts themselves).
FontDescription font_xs(bool bold = false);
FontDescription font_sm(bool bold = false);
FontDescription font_subhead(bool bold = false);
FontDescription font_md(bool bold = false);
FontDescription font_lg(bool bold = false);
FontDescription font_xl(bool bold = false);
FontDescription font_2xl(bool bold = false);

}  // namespace quelvar::ui::theme
