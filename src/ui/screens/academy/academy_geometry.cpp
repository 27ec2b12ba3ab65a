/*
 * Turns plain numbers and marked-up text into the sizes, animation frames and line counts the
 * academy screen is laid out with. ScaleFactors converts design pixels to canvas pixels, and
 * illustration_geometry derives the track, avatar, picture and hat box from one set of inputs,
 * later values building on earlier ones. illustration_signature condenses that result with a few
 * texts so that two drawings can be compared. The description text takes two paths:
 * description_runs cuts it into styled pieces, while description_measure_text strips its tags for
 * measuring. Apart from one compiled pattern, nothing here is kept between calls.
 */
#include "ui/screens/academy/academy_geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include <QRegularExpression>

#include "core/values.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/wrapped_lines.h"

namespace quelvar::ui::academy_screen {
namespace geometry_detail {

// Cuts toward zero: 103.95 becomes 103. The value must fit an int, as the cast does not check it.
int trunc_int(double v) { return static_cast<int>(std::trunc(v)); }
int nearest(double v) { return static_cast<int>(values::round_half_even(v)); }

}  // namespace geometry_detail
using namespace geometry_detail;

int ScaleFactors::px(double value) const { return theme::text_pixels_at(value, asset, os_dpi); }

// Copies both factors, so a caller that holds the result works out all its sizes at one scale even
// if the theme's state changes meanwhile.
ScaleFactors current_scale_factors() {
    const auto& s = theme::scale_state();
    return {s.asset_scale, s.os_dpi_scale};
}

int description_font_pixels(const ScaleFactors& scale) { return scale.px(DESCRIPTION_FONT_SIZE); }

IllustrationGeometry illustration_geometry(const IllustrationInputs& in, const ScaleFactors& scale) {
    const auto s = [&](double v) { return scale.px(v); };
    IllustrationGeometry g;
    const int frame_width = std::max(in.screen_width, 845);
    // The frame's floor of 845 keeps the width at 813 (845 - 32) or more, even in a narrower
    // canvas.
    g.width = std::max({in.canvas_width, frame_width - 32, 760});
    // A scale of 0 counts as 1; anything else is held at 0.5 or more.
    g.marker_scale = std::max(0.5, in.marker_scale == 0.0 ? 1.0 : in.marker_scale);
    // A marker scale below 1 does not shrink the band: with s(112) at 112, a scale of 1.35 gives
    // 151 and 0.5 still gives 112.
    g.band_height = std::max(trunc_int(s(112) * g.marker_scale), s(112));

    // With s() leaving sizes unchanged, a width of 1100 gives a padding of 88, a bar of 924
    // starting at x 88, and the hat centred on the bar's end at 1012.
    g.bar_side_padding = std::max(s(56), trunc_int(g.width * 0.08));
    g.bar_width = std::max(s(420), g.width - 2 * g.bar_side_padding);
    g.bar_height = s(30);
    g.bar_left = (g.width - g.bar_width) / 2.0;
    g.hat_center_x = g.bar_left + g.bar_width;
    g.bar_top = s(24);
    g.bar_bottom = g.bar_top + g.bar_height;

    g.completed_ratio = in.is_finalize ? 1.0 : in.completed_ratio;
    g.avatar_center_x = g.bar_left + g.bar_width * g.completed_ratio;
    g.avatar_size = trunc_int(s(77) * g.marker_scale);
    g.avatar_pad = trunc_int(s(4) * g.marker_scale);
    g.border_px = std::max(1, s(in.avatar_border_px));
    g.avatar_r = g.avatar_size / 2.0;
    // The end offset applies only at full progress, so the avatar drops by this much on the last
    // step and sits level before it.
    g.end_y_offset_px = g.completed_ratio >= 1.0 ? s(in.marker_end_y_offset) : 0;
    g.avatar_center_y = g.bar_top + g.avatar_r + g.end_y_offset_px;
    // The drawn hat reaches s(16) * marker_scale above its centre, so its tip stays s(4) below the
    // canvas top at any marker scale.
    g.hat_center_y = s(16) * g.marker_scale + s(4);

    g.image_width = std::min(g.width, s(LESSON_IMAGE_WIDTH));
    g.image_height = nearest(g.image_width * LESSON_IMAGE_ASPECT);
    g.image_top = g.bar_bottom + std::max(s(IMAGE_TOP_GAP), g.bar_height);
    g.image_left = (g.width - g.image_width) / 2.0;
    // The canvas must hold the lowest item. For the 1100 wide case the picture ends at 114 + 471 =
    // 585, well below the avatar's 132.
    g.canvas_height = std::max({g.image_top + g.image_height, trunc_int(g.avatar_center_y + g.avatar_r + g.avatar_pad),
                                g.bar_bottom});

    const double mb = std::max(0.1, in.mortarboard_scale == 0.0 ? 1.0 : in.mortarboard_scale);
    // The hat is centred on the bar's end, so its box is twice the space left to the right edge: 2
    // * (1100 - 1012) * 0.52 cuts to 91.
    g.hat_max_width = std::max(1, trunc_int(2 * (g.width - trunc_int(g.hat_center_x)) * mb));
    g.hat_max_height = trunc_int(g.band_height * mb);
    return g;
}

IllustrationSignature illustration_signature(const IllustrationGeometry& g, const std::string& avatar_id,
                                             const std::string& image_path, const std::string& lesson_number,
                                             const std::string& placeholder_color) {
    // Filled by position, so the order must follow the struct's fields; two neighbouring strings
    // swapped here would still compile.
    return {g.width,          g.marker_scale,   g.completed_ratio, g.avatar_size,   g.border_px,
            avatar_id,        image_path,       g.image_width,     g.image_height,  g.image_top,
            lesson_number,    placeholder_color, g.end_y_offset_px};
}

QSize fit_truncated(QSize source, QSize box) {
    if (source.width() <= 0 || source.height() <= 0) return source;
    // The tighter side sets the factor, which may exceed 1 and enlarge the picture. A source of
    // 200x103 in a 100x100 box gets 0.5 and becomes 100x51; fit_rounded makes it 100x52.
    const double f = std::min(static_cast<double>(box.width()) / source.width(),
                              static_cast<double>(box.height()) / source.height());
    return {std::max(1, trunc_int(source.width() * f)), std::max(1, trunc_int(source.height() * f))};
}

QSize fit_rounded(QSize source, QSize box) {
    if (source.width() <= 0 || source.height() <= 0) return source;
    const double f = std::min(static_cast<double>(box.width()) / source.width(),
                              static_cast<double>(box.height()) / source.height());
    return {std::max(1, nearest(source.width() * f)), std::max(1, nearest(source.height() * f))};
}

// From 1 to 2 stars the values run 1 + 1/12, 1 + 2/12 and so on up to 2.0; from 0 to 3 there are
// 36 of them.
std::vector<double> star_collect_frames(int from, int to) {
    from = std::clamp(from, 0, 3);
    to = std::clamp(to, 0, 3);
    std::vector<double> frames;
    for (int s = from + 1; s <= to; ++s)
        for (int step = 1; step <= STAR_ANIMATION_STEPS_PER_STAR; ++step)
            frames.push_back((s - 1) + static_cast<double>(step) / STAR_ANIMATION_STEPS_PER_STAR);
    return frames;
}

std::string collect_sound_file(int from, int to) {
    // The gain is clamped, not the two counts, so a gain of 0 or less still names the one-star
    // sound.
    return "app_collect_" + std::to_string(std::clamp(to - from, 1, 3)) + "star.wav";
}

std::vector<DescriptionRun> description_runs(const QString& text) {
    // A run ends at the first closing tag of its kind and never spans a line break.
    static const QRegularExpression run(
        QStringLiteral("(<b>.*?</b>|<accent>.*?</accent>|<accent_bold>.*?</accent_bold>|<bullet/?>)"));
    // Stretches between tags and the tags themselves are collected in turn: "a <b>x</b><bullet>y"
    // gives "a ", "<b>x</b>", "", "<bullet>" and "y". The empty piece is dropped in the second
    // loop.
    std::vector<QString> pieces;
    qsizetype at = 0;
    for (auto it = run.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        pieces.push_back(text.mid(at, m.capturedStart() - at));
        pieces.push_back(m.captured(0));
        at = m.capturedEnd();
    }
    pieces.push_back(text.mid(at));

    std::vector<DescriptionRun> runs;
    for (const QString& piece : pieces) {
        const auto wrapped = [&](const char* open, const char* close) {
            return piece.startsWith(QLatin1String(open)) && piece.endsWith(QLatin1String(close)) &&
                   piece.size() >= qsizetype(qstrlen(open) + qstrlen(close));
        };
        const auto inner = [&](const char* open, const char* close) {
            return piece.mid(qstrlen(open), piece.size() - qstrlen(open) - qstrlen(close));
        };
        if (wrapped("<b>", "</b>")) runs.push_back({inner("<b>", "</b>"), RunStyle::bold});
        else if (wrapped("<accent>", "</accent>")) runs.push_back({inner("<accent>", "</accent>"), RunStyle::accent});
        else if (wrapped("<accent_bold>", "</accent_bold>"))
            runs.push_back({inner("<accent_bold>", "</accent_bold>"), RunStyle::accent_bold});
        else if (piece == QLatin1String("<bullet>") || piece == QLatin1String("<bullet/>"))
            runs.push_back({QStringLiteral("\u2022 "), RunStyle::bullet});
        else if (!piece.isEmpty()) runs.push_back({piece, RunStyle::plain});
    }
    return runs;
}

namespace {

// `text` with each of `tags` found from the left replaced by `with`, the search going on past
// each replaced tag: no pattern to compile for the few fixed tags of a description.
QString replace_tags(const QString& text, std::initializer_list<QLatin1StringView> tags, QStringView with) {
    QString out;
    out.reserve(text.size());
    const QStringView rest(text);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype taken = 0;
        if (text[at] == u'<') {
            // No tag in either list used below is the start of another, so the first hit is the
            // only one and the list's order does not matter.
            for (const QLatin1StringView tag : tags) {
                if (rest.sliced(at).startsWith(tag)) {
                    taken = tag.size();
                    break;
                }
            }
        }
        if (taken > 0) {
            // The replacement goes straight to the output and is not searched again, so "<b<b>>"
            // leaves "<b>" after one pass.
            out += with;
            at += taken;
        } else {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace

QString description_measure_text(const QString& text) {
    // The style tags go first, then each bullet tag becomes its mark.
    using namespace Qt::Literals::StringLiterals;
    // Style tags are removed whether or not they are paired.
    const QString unstyled =
        replace_tags(text, {"<b>"_L1, "</b>"_L1, "<accent>"_L1, "</accent>"_L1, "<accent_bold>"_L1, "</accent_bold>"_L1}, {});
    return replace_tags(unstyled, {"<bullet>"_L1, "<bullet/>"_L1}, u"\u2022 ");
}

namespace geometry_detail {

bool is_line_boundary(QChar c) {
    switch (c.unicode()) {
        case u'\n': case u'\r': case 0x0b: case 0x0c: case 0x1c: case 0x1d: case 0x1e: case 0x85: case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

std::vector<QString> paragraphs(const QString& text) {
    std::vector<QString> out;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!is_line_boundary(c)) {
            current += c;
            continue;
        }
        // A carriage return followed by a line feed is one break; without this skip it would add
        // an empty paragraph.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        out.push_back(current);
        current.clear();
    }
    // "a\n\nb" gives "a", "" and "b", while "a\n" gives only "a". The second test makes an empty
    // text yield one empty paragraph.
    if (!current.isEmpty() || out.empty()) out.push_back(current);
    return out;
}

}  // namespace geometry_detail
using namespace geometry_detail;

int estimate_wrapped_lines(const QString& text, double wrap_width, const TextMeasure& measure) {
    std::vector<std::vector<QString>> words;
    for (const QString& paragraph : paragraphs(text)) {
        // Empty parts are kept, so two spaces in a row produce an empty word between them and an
        // empty paragraph still has one word.
        const QStringList split = paragraph.split(QLatin1Char(' '));
        words.emplace_back(split.begin(), split.end());
    }
    return wrap::count_wrapped_lines(words, wrap_width, QString(QLatin1Char(' ')), measure);
}

int description_height_lines(int line_count) { return std::clamp(line_count, 4, 9); }

// One line would need 20 and is raised to 22; two lines take 38.
int wrapped_label_height(int lines, bool empty_text) { return empty_text ? 1 : std::max(22, 18 * lines + 2); }

int details_wrap_width(int details_width) { return std::max(220, details_width - 48); }

// A details width of 648 wraps at 600, which leaves (600 - 24) / 3 = 192 for each column.
int star_condition_wrap_width(int details_wrap) { return std::max(120, (details_wrap - 24) / 3); }

}  // namespace quelvar::ui::academy_screen
