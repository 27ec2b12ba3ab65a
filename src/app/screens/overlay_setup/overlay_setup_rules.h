#pragma once
// The decisions of the overlay set-up screen over plain values: which texts it shows, how big
// the example picture is and how it is rendered, and how wide and how tall the instructions
// are. The presenter gathers the widths and scales and applies the answers.
//
// Units. A raw width is what a widget measures in device pixels; a logical width is a raw width
// divided by the widget scale (a pixel of the 96-DPI layouts). Picture sizes are logical; the
// rendered bitmap has logical pixels times the render scale.
#include <functional>
#include <optional>
#include <string_view>

#include <QString>

namespace quelvar::app::overlay_setup {

// The picture's largest logical width, and its height over width when the file gives none.
inline constexpr int EXAMPLE_IMAGE_MAX_WIDTH = 1200;
inline constexpr double DEFAULT_EXAMPLE_ASPECT_RATIO = 0.5;
// Corner radius of the picture, logical pixels.
inline constexpr double EXAMPLE_CORNER_RADIUS = 6;
// The two side paddings of the instructions and the status line inside their panel.
inline constexpr int DETAILS_SIDE_PADDING = 40;
inline constexpr int MIN_WRAP_WIDTH = 200;
// The lines the instructions may take.
inline constexpr int DESCRIPTION_MIN_LINES = 2;
inline constexpr int DESCRIPTION_MAX_LINES = 12;
// The developer skip says the same in every language.
inline constexpr std::string_view SKIP_BUTTON_TEXT = "Skip overlay gate";

// ---------------------------------------------------------------- texts

struct OverlaySetupKeys {
    std::string_view title;
    std::string_view description;
    std::string_view setup_button;
    std::string_view done_button;
    std::string_view success;
    std::string_view picture_missing;
};
// After a saved layout the setup button offers a repeat.
OverlaySetupKeys overlay_setup_keys(bool setup_saved);

// ---------------------------------------------------------------- the example picture

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// A raw width in logical pixels: halves to even; the raw width itself for a scale of 0 or less.
int logical_width(int raw_width, double widget_scale);

// Height over width of a picture of `width` x `height`; the default ratio unless both are above 0.
double example_aspect_ratio(int width, int height);

// The picture's width from the panel's and the frame's logical widths: none while the
// reference (the panel's, else the frame's) is 1 or less; else the narrower of the two known
// widths, at most EXAMPLE_IMAGE_MAX_WIDTH.
std::optional<int> example_target_width(int details_width, int frame_width);

// The picture's logical size: `given_width` when present and not 0 (taken as it is, without the
// cap), else example_target_width; the height from the ratio, at least 1.
std::optional<PixelSize> example_target_size(std::optional<int> given_width, int details_width, int frame_width,
                                             double aspect_ratio);

// How a picture of a logical size is rendered at a render scale: the bitmap's pixels (each
// side halves to even, at least 1) and the corner radius in bitmap pixels (6 logical pixels,
// halves to even).
struct ExampleRender {
    PixelSize pixels;
    int corner_radius = 0;
    bool operator==(const ExampleRender&) const = default;
};
ExampleRender example_render(PixelSize target, double render_scale);

// What the cache of the rendered picture is keyed by.
struct ExampleKey {
    PixelSize target;
    double render_scale = 1.0;
    bool operator==(const ExampleKey&) const = default;
};

// ---------------------------------------------------------------- the instructions

// What a new width of the instructions' panel gives: its logical width, the status line's wrap
// length (logical) and the instructions' wrap width (raw), each wrap at least MIN_WRAP_WIDTH.
struct DetailsWraps {
    int details_width = 0;
    int status_wrap = 0;
    int text_wrap = 0;
    bool operator==(const DetailsWraps&) const = default;
};
DetailsWraps details_wraps(int raw_width, double widget_scale);

// The wrap width to fit the instructions with when the text widget reports none yet (1 or
// less): the panel's logical width less the paddings, at least MIN_WRAP_WIDTH.
int fallback_text_wrap(int reported_width, int details_width);

// The instructions' font size: negative, its magnitude in pixels (16 at the asset scale, grown
// with the OS DPI above 125 %).
int description_font_size(double asset_scale, double os_dpi_scale);

// Width of a text in the instructions' regular font, raw pixels.
using MeasureWidth = std::function<int(const QString& text)>;

// The lines a text without markup needs at `wrap_width` when broken at single spaces; a word
// too wide for a line is cut into pieces only when it starts a line after a break. At least 1.
int estimate_wrapped_line_count(const QString& text, int wrap_width, const MeasureWidth& measure);

// The instructions' height in lines for an estimate: DESCRIPTION_MIN_LINES to
// DESCRIPTION_MAX_LINES.
int description_height_lines(int line_count);

}  // namespace quelvar::app::overlay_setup
