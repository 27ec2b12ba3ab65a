#pragma once
// The academy screen's sizes and text fitting, worked out from plain numbers: the progress track
// and lesson picture of the illustration (and what a redraw must compare), the frames of a star
// collect, picture fitting, the description markup and the line estimates that size the wrapped
// texts. No widgets here, so every rule is tested by tables.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QSize>
#include <QString>

namespace quelvar::ui::academy_screen {

// Design pixels, before scaling.
inline constexpr int LESSON_IMAGE_WIDTH = 1100;
inline constexpr double LESSON_IMAGE_ASPECT = 3.0 / 7.0;
inline constexpr int IMAGE_TOP_GAP = 60;
inline constexpr int MARKER_END_Y_OFFSET = 10;
inline constexpr double MARKER_SCALE = 1.35;
inline constexpr double MORTARBOARD_SCALE = 0.52;
inline constexpr int AVATAR_BORDER_PX = 6;
inline constexpr int STARS_CANVAS_WIDTH = 320;
inline constexpr int STARS_CANVAS_MIN_WIDTH = 280;
inline constexpr int STARS_CANVAS_HEIGHT = 56;
inline constexpr int STAR_OUTER_RADIUS = 24;
inline constexpr int STAR_INNER_RADIUS = 10;
inline constexpr int DESCRIPTION_FONT_SIZE = 17;
inline constexpr int PICTURE_CORNER_RADIUS = 6;
// The collect animation.
inline constexpr int STAR_ANIMATION_STEPS_PER_STAR = 12;
inline constexpr int STAR_ANIMATION_STEP_MS = 16;
inline constexpr int STAR_ANIMATION_START_DELAY_MS = 450;
// The two redraws a burst of resizes is folded into: at idle, and once more when it has settled.
inline constexpr int REDRAW_IDLE_MS = 0;
inline constexpr int REDRAW_SETTLED_MS = 150;

// The factors the canvas sizes follow (the theme's asset factor and the OS DPI factor).
struct ScaleFactors {
    double asset = 1.0;
    double os_dpi = 1.0;
    // A size in design pixels in the canvas's pixels.
    int px(double value) const;
};
ScaleFactors current_scale_factors();

// The description font's size in pixels.
int description_font_pixels(const ScaleFactors& scale);

struct IllustrationInputs {
    int screen_width = 0;  // the screen's (and the content panel's) current width
    int canvas_width = 0;
    double completed_ratio = 0.0;
    bool is_finalize = false;
    double marker_scale = MARKER_SCALE;
    int marker_end_y_offset = MARKER_END_Y_OFFSET;
    double mortarboard_scale = MORTARBOARD_SCALE;
    int avatar_border_px = AVATAR_BORDER_PX;
};

struct IllustrationGeometry {
    int width = 0;
    double marker_scale = 1.0;
    int band_height = 0;
    int bar_side_padding = 0, bar_width = 0, bar_height = 0, bar_top = 0, bar_bottom = 0;
    double bar_left = 0, hat_center_x = 0, hat_center_y = 0;
    double completed_ratio = 0;
    double avatar_center_x = 0, avatar_center_y = 0, avatar_r = 0;
    int avatar_size = 0, avatar_pad = 0, border_px = 0, end_y_offset_px = 0;
    int image_width = 0, image_height = 0, image_top = 0;
    double image_left = 0;
    int canvas_height = 0;
    int hat_max_width = 0, hat_max_height = 0;
};
IllustrationGeometry illustration_geometry(const IllustrationInputs& in, const ScaleFactors& scale);

// Everything a drawing of the illustration depends on; an equal one is not drawn again.
struct IllustrationSignature {
    int width = 0;
    double marker_scale = 0;
    double completed_ratio = 0;
    int avatar_size = 0;
    int border_px = 0;
    std::string avatar_id;
    std::string image_path;
    int image_width = 0, image_height = 0, image_top = 0;
    std::string lesson_number;
    std::string placeholder_color;
    int end_y_offset_px = 0;
    bool operator==(const IllustrationSignature&) const = default;
};
IllustrationSignature illustration_signature(const IllustrationGeometry& g, const std::string& avatar_id,
                                             const std::string& image_path, const std::string& lesson_number,
                                             const std::string& placeholder_color);

// A picture of `source` fitted into `box`, keeping its aspect: the lesson picture cuts the
// products toward zero, the mortarboard and the avatar round them (halves to even). At least 1x1.
QSize fit_truncated(QSize source, QSize box);
QSize fit_rounded(QSize source, QSize box);

// The progress of each frame of a collect from `from` to `to` stars (both clamped to 0..3): 12
// frames per star gained, the last exactly `to`; none when nothing is gained.
std::vector<double> star_collect_frames(int from, int to);
// The sound of a collect: one, two or three stars gained.
std::string collect_sound_file(int from, int to);

// The description's inline markup, as runs in text order.
enum class RunStyle { plain, bold, accent, accent_bold, bullet };
struct DescriptionRun {
    QString text;
    RunStyle style = RunStyle::plain;
    bool operator==(const DescriptionRun&) const = default;
};
std::vector<DescriptionRun> description_runs(const QString& text);
// The text the description shows, without its tags, for measuring.
QString description_measure_text(const QString& text);

// The width in pixels of a text in one font.
using TextMeasure = std::function<double(const QString&)>;
namespace geometry_detail {
// Paragraphs as line breaks cut them; a break at the very end opens none, and an empty text is one.
std::vector<QString> paragraphs(const QString& text);
}  // namespace geometry_detail
// Lines `text` wraps to at `wrap_width`: words between single spaces, a word that must start a
// new line cut into line-sized pieces, the first word of a paragraph taken whole. At least 1.
int estimate_wrapped_lines(const QString& text, double wrap_width, const TextMeasure& measure);
// The description's height in lines: 4 to 9.
int description_height_lines(int line_count);
// A wrapped label's height (design pixels) for `lines`; 1 for an empty text.
int wrapped_label_height(int lines, bool empty_text);
// The details panel's wrap width, and the wrap width of each of the three condition columns.
int details_wrap_width(int details_width);
int star_condition_wrap_width(int details_wrap);

}  // namespace quelvar::ui::academy_screen
