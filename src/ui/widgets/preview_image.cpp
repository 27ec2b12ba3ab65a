#include "ui/widgets/preview_image.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "core/values.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/profile/profile_images.h"
#include "ui/widgets/preview_slot.h"

namespace quelvar::ui {

namespace {

int round_even_at_least_1(double value) { return std::max(1, static_cast<int>(values::round_half_even(value))); }

// Where a bitmap of one slot is going: its pixels and the device pixel ratio at which Qt
// shows those pixels over the slot's logical size.
struct RenderTarget {
    QSize pixels;
    double render_scale = 1.0;
    double pixmap_ratio = 1.0;
};

RenderTarget render_target(std::optional<QSizeF> size) {
    RenderTarget target;
    target.render_scale = get_render_scale();
    target.pixels = preview_render_size(size.value_or(get_preview_display_size()), target.render_scale);
    // Qt logical pixels per layout pixel are the widget scale over the ratio; the bitmap holds
    // render-scale pixels per layout pixel. Inside the render scale's bounds this is the
    // device pixel ratio itself, so nothing is resampled on screen.
    target.pixmap_ratio = target.render_scale * device_pixel_ratio() / get_widget_scale();
    return target;
}

QPixmap to_pixmap(const QImage& image, double ratio) {
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// The text's ink box centred in the bitmap, the text drawn from the top of its line there:
// the ink's own offset below that line is left in, as the tiles have always been drawn.
QFont tile_font(const QString& text, double render_scale) {
    return to_qfont({theme::font_family(), -preview_text_pixel_size(text, render_scale), false});
}

void draw_tile_text(QImage& canvas, const QString& text, double render_scale) {
    const QString shown = preview_tile_text(text, canvas.width(), render_scale);
    const QFont font = tile_font(text, render_scale);

    QPainterPath glyphs;
    glyphs.addText(0, QFontMetricsF(font).ascent(), font, shown);
    const QRectF ink = glyphs.boundingRect();
    if (ink.isEmpty()) return;
    const double x = (canvas.width() - ink.width()) / 2.0;
    const double y = (canvas.height() - ink.height()) / 2.0;

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(glyphs.translated(x, y), theme_color(theme::TEXT));
}

}  // namespace

QString preview_tile_text(const QString& text, int width, double render_scale) {
    static const QString ellipsis(QChar(0x2026));
    const QList<uint> code_points = text.toUcs4();
    QString shown = text;
    if (code_points.size() > PREVIEW_TEXT_MAX_LENGTH) {
        shown = QString::fromUcs4(reinterpret_cast<const char32_t*>(code_points.constData()),
                                  PREVIEW_TEXT_MAX_LENGTH - 1) +
                ellipsis;
    }
    // A name wider than the tile was cut at both edges, mid-word, with nothing to say so.
    const double room = width - 2.0 * PREVIEW_TEXT_SIDE_MARGIN * render_scale;
    const QFontMetricsF metrics(tile_font(text, render_scale));
    if (metrics.horizontalAdvance(shown) <= room) return shown;
    return metrics.elidedText(shown, Qt::ElideRight, std::max(0.0, room));
}

QString preview_tile_text(const QString& text) {
    const RenderTarget target = render_target(std::nullopt);
    return preview_tile_text(text, target.pixels.width(), target.render_scale);
}

QSize preview_render_size(QSizeF size, double render_scale) {
    return {round_even_at_least_1(size.width() * render_scale), round_even_at_least_1(size.height() * render_scale)};
}

int preview_text_pixel_size(const QString& text, double render_scale) {
    const bool short_text = text.toUcs4().size() <= PREVIEW_TEXT_SHORT_LENGTH;
    return round_even_at_least_1((short_text ? PREVIEW_TEXT_LARGE_SIZE : PREVIEW_TEXT_SMALL_SIZE) * render_scale);
}

QImage fit_and_crop(const QImage& source, QSize target) {
    if (source.isNull() || target.isEmpty()) return {};
    const double width = source.width();
    const double height = source.height();
    const double source_ratio = width / height;
    const double target_ratio = static_cast<double>(target.width()) / target.height();
    double crop_width = width;
    double crop_height = height;
    if (source_ratio > target_ratio) {
        crop_width = target_ratio * height;
    } else if (source_ratio < target_ratio) {
        crop_height = width / target_ratio;
    }
    const double left = (width - crop_width) / 2.0;
    const double top = (height - crop_height) / 2.0;
    const int x0 = static_cast<int>(std::lround(left));
    const int y0 = static_cast<int>(std::lround(top));
    const int x1 = std::max(x0 + 1, static_cast<int>(std::lround(left + crop_width)));
    const int y1 = std::max(y0 + 1, static_cast<int>(std::lround(top + crop_height)));
    const QImage cropped = source.copy(x0, y0, x1 - x0, y1 - y0);
    return cropped.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QPixmap make_preview_image(const std::optional<std::filesystem::path>& source_path, const QString& center_text,
                           std::optional<QSizeF> size, const PreviewLog& log_callback) {
    if (!qGuiApp) return {};
    const RenderTarget target = render_target(size);
    QImage canvas(target.pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(theme_color(theme::PREVIEW_TILE_FILL));

    if (source_path && !source_path->empty()) {
        const profile::DecodedImage decoded = profile::decode_rgba(QString::fromStdString(source_path->string()));
        QImage fitted = decoded.image ? fit_and_crop(*decoded.image, target.pixels) : QImage();
        if (!fitted.isNull()) {
            // The picture replaces the tile: its transparent parts stay transparent.
            canvas = std::move(fitted);
        } else if (log_callback) {
            log_callback("CTk preview load failed: " +
                         (decoded.error.empty() ? std::string("empty picture") : decoded.error));
        }
    }
    if (!center_text.isEmpty()) draw_tile_text(canvas, center_text, target.render_scale);
    return to_pixmap(canvas, target.pixmap_ratio);
}

QPixmap build_preview_image(const selection::PreviewFolders& folders, const nlohmann::ordered_json& selection,
                            std::string_view slot_name, std::string_view display_text, std::optional<QSizeF> size,
                            const PreviewLog& log_callback) {
    const selection::PreviewRenderKey key =
        selection::resolve_preview_render(folders, selection, slot_name, display_text);
    return make_preview_image(key.source_path, qs(key.center_text), size, log_callback);
}

std::vector<QPixmap> load_spinner_frames(const std::filesystem::path& gif_path, std::optional<QSizeF> size) {
    std::vector<QPixmap> frames;
    if (!qGuiApp) return frames;
    const RenderTarget target = render_target(size);
    QImageReader reader(QString::fromStdString(gif_path.string()));
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        const QImage fitted = fit_and_crop(frame.convertToFormat(QImage::Format_RGBA8888), target.pixels);
        if (fitted.isNull()) break;
        frames.push_back(to_pixmap(fitted, target.pixmap_ratio));
        // A still picture has one frame; reading on would only report the end of the file.
        if (!reader.supportsAnimation() || !reader.canRead()) break;
    }
    return frames;
}

}  // namespace quelvar::ui
