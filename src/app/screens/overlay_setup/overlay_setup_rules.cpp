/*
 * Pure arithmetic between the widths a screen reports and the sizes it is given, with no state
 * kept between calls. Raw widths become logical first; the picture's target size is then derived
 * from them and turned into bitmap pixels by the render scale. The instructions go a parallel way:
 * a wrap width, a line estimate at that width, then a clamped height. A width of 0 stands for one
 * not yet known.
 */
#include "app/screens/overlay_setup/overlay_setup_rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QList>
#include <QStringList>

#include "core/values.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/wrapped_lines.h"
#include "ui/screens/overlay_setup/overlay_setup_screen.h"

namespace quelvar::app::overlay_setup {
namespace {

int halves_to_even(double value) { return static_cast<int>(values::round_half_even(value)); }

}  // namespace

OverlaySetupKeys overlay_setup_keys(bool setup_saved) {
    return {"check_overlay_setup",
            "check_overlay_intro",
            setup_saved ? "check_overlay_repeat" : "check_overlay_setup",
            "check_overlay_done",
            "check_overlay_success",
            "check_overlay_example_missing"};
}

int logical_width(int raw_width, double widget_scale) {
    // A raw 1250 at scale 1.25 gives 1000; the check also keeps a zero scale from dividing.
    return widget_scale > 0 ? halves_to_even(raw_width / widget_scale) : raw_width;
}

double example_aspect_ratio(int width, int height) {
    return width > 0 && height > 0 ? static_cast<double>(height) / width : DEFAULT_EXAMPLE_ASPECT_RATIO;
}

std::optional<int> example_target_width(int details_width, int frame_width) {
    const int reference = details_width != 0 ? details_width : frame_width;
    if (reference <= 1) return std::nullopt;
    // A frame not laid out yet (1 or less) must not shrink the picture, so the reference stands
    // in: panel 900 and frame 0 give 900, panel 900 and frame 700 give 700.
    const int available = frame_width > 1 ? frame_width : reference;
    return std::max(1, std::min(EXAMPLE_IMAGE_MAX_WIDTH, std::min(reference, available)));
}

std::optional<PixelSize> example_target_size(std::optional<int> given_width, int details_width, int frame_width,
                                             double aspect_ratio) {
    const std::optional<int> width =
        given_width && *given_width != 0 ? given_width : example_target_width(details_width, frame_width);
    if (!width) return std::nullopt;
    // Width 1200 at ratio 0.5 gives 600; the floor of 1 keeps a very flat picture from vanishing.
    return PixelSize{*width, std::max(1, halves_to_even(*width * aspect_ratio))};
}

ExampleRender example_render(PixelSize target, double render_scale) {
    return {{std::max(1, halves_to_even(target.width * render_scale)),
             std::max(1, halves_to_even(target.height * render_scale))},
            halves_to_even(EXAMPLE_CORNER_RADIUS * render_scale)};
}

DetailsWraps details_wraps(int raw_width, double widget_scale) {
    DetailsWraps wraps;
    wraps.details_width = logical_width(raw_width, widget_scale);
    wraps.status_wrap = std::max(MIN_WRAP_WIDTH, wraps.details_width - DETAILS_SIDE_PADDING);
    // The padding is logical, so it is scaled before it leaves a raw width: raw 1000 at scale 1.25
    // gives a status wrap of 800 - 40 = 760 but a text wrap of 1000 - 50 = 950.
    wraps.text_wrap = std::max(MIN_WRAP_WIDTH, raw_width - halves_to_even(DETAILS_SIDE_PADDING * widget_scale));
    return wraps;
}

int fallback_text_wrap(int reported_width, int details_width) {
    // Before the text is laid out the panel's logical width stands in for its raw one.
    if (reported_width > 1) return reported_width;
    return std::max(MIN_WRAP_WIDTH, details_width - DETAILS_SIDE_PADDING);
}

int description_font_size(double asset_scale, double os_dpi_scale) {
    // The presenter negates this again before it sets the font, so both signs must change
    // together.
    return -ui::theme::text_pixels_at(ui::overlay_setup::DESCRIPTION_FONT_SIZE, asset_scale, os_dpi_scale);
}

int estimate_wrapped_line_count(const QString& text, int wrap_width, const MeasureWidth& measure) {
    // In code points, so that a cut never splits a character.
    std::vector<std::vector<QList<uint>>> paragraphs;
    for (const QString& paragraph : ui::markup::paragraphs(text)) {
        std::vector<QList<uint>>& words = paragraphs.emplace_back();
        // Splitting keeps empty parts, so two spaces in a row yield an empty word between them.
        for (const QString& word : paragraph.split(u' ')) words.push_back(word.toUcs4());
    }
    return ui::wrap::count_wrapped_lines(paragraphs, wrap_width, QList<uint>{u' '}, [&](const QList<uint>& points) {
        return measure(QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size()));
    });
}

int description_height_lines(int line_count) {
    // The presenter passes 0 for an empty text, which still gets the minimum of 2 lines.
    return std::clamp(line_count, DESCRIPTION_MIN_LINES, DESCRIPTION_MAX_LINES);
}

}  // namespace quelvar::app::overlay_setup
