#include "ui/screens/academy/academy_pictures.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <QPainter>

#include "core/log/logger.h"
#include "ui/profile/kept_pictures.h"
#include "ui/profile/profile_images.h"
#include "ui/screens/academy/academy_geometry.h"

namespace quelvar::ui::academy_screen {

namespace {

std::optional<QImage> fit_lesson_picture(const QString& path, QSize box, int corner_radius) {
    profile::DecodedImage decoded = profile::decode_rgba(path);
    if (!decoded.image || decoded.image->isNull()) {
        logging::logger()->info("Failed to load Academy image {}: {}", path.toStdString(),
                                decoded.error.empty() ? std::string("empty picture") : decoded.error);
        return std::nullopt;
    }
    QImage source = std::move(*decoded.image);
    decoded.image.reset();
    const QSize size = fit_truncated(source.size(), box);
    QImage fitted;
    if (size.width() * 2 <= source.width() && size.height() * 2 <= source.height()) {
        // Shrunk to half or less, the picture is averaged over areas of premultiplied pixels:
        // premultiplied in its own buffer here, the scaling makes no full-size copy to do it.
        // A milder fit is filtered from the pixels as stored and takes the plain way.
        source.convertTo(QImage::Format_RGBA8888_Premultiplied);
        fitted = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        source = QImage();
        fitted.convertTo(QImage::Format_RGBA8888);
    } else {
        fitted = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Premultiplied once, as the screen draws it on every paint.
    return profile::round_corners(fitted, fitted.size(), corner_radius)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage draw_avatar_marker(const QImage& avatar, bool has_photo, int avatar_size, int pad, const QColor& disc,
                          const QColor& ring, int border_px) {
    const int total = std::max(1, avatar_size + 2 * pad);
    QImage image = profile::transparent_image(QSize(total, total));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawEllipse(QRectF(0, 0, total, total));
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(border_px, border_px, total - 2.0 * border_px, total - 2.0 * border_px));

    if (has_photo && avatar_size > 0) {
        // Scaled until its longer side fills the circle, never cropped to cover it: the disc
        // shows beside the shorter sides.
        const QSize size = fit_rounded(avatar.size(), QSize(avatar_size, avatar_size));
        QImage square = profile::transparent_image(QSize(avatar_size, avatar_size));
        {
            QPainter sq(&square);
            sq.setRenderHint(QPainter::SmoothPixmapTransform);
            sq.drawImage(QPoint((avatar_size - size.width()) / 2, (avatar_size - size.height()) / 2),
                         avatar.convertToFormat(QImage::Format_RGBA8888)
                             .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        const QImage round = profile::round_corners(square, square.size(), avatar_size / 2.0);
        painter.drawImage(QPoint(pad, pad), round);
    }
    painter.end();
    return image;
}

}  // namespace

std::optional<QImage> load_lesson_picture(const QString& path, QSize box, int corner_radius) {
    // The version ends the recipe: a change to the fit above must change it too.
    const std::string recipe = "fit " + std::to_string(box.width()) + "x" + std::to_string(box.height()) + " corners " +
                               std::to_string(corner_radius) + " v2";
    return profile::kept_or_made("lesson_picture", path, recipe,
                                 [&] { return fit_lesson_picture(path, box, corner_radius); });
}

std::optional<QImage> load_mortarboard_picture(const QString& path, QSize box) {
    std::error_code ec;
    if (path.isEmpty() || !std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), ec))
        return std::nullopt;
    const std::string recipe = "fit " + std::to_string(box.width()) + "x" + std::to_string(box.height()) + " v1";
    return profile::kept_or_made("mortarboard", path, recipe, [&]() -> std::optional<QImage> {
        const profile::DecodedImage decoded = profile::decode_rgba(path);
        if (!decoded.image || decoded.image->isNull()) {
            logging::logger()->info("Failed to load mortarboard image: {}",
                                    decoded.error.empty() ? std::string("empty picture") : decoded.error);
            return std::nullopt;
        }
        return decoded.image->scaled(fit_rounded(decoded.image->size(), box), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
    });
}

AvatarMarker make_avatar_marker(const QImage& avatar, int avatar_size, int pad, const QColor& disc, const QColor& ring,
                                int border_px) {
    AvatarMarker marker;
    marker.has_photo = !avatar.isNull() && avatar.width() > 1 && avatar.height() > 1;
    // The same avatar in the same ring on every start: kept for its pixels and its drawing.
    const std::string recipe = "marker " + std::to_string(avatar_size) + " pad " + std::to_string(pad) + " disc " +
                               disc.name(QColor::HexArgb).toStdString() + " ring " +
                               ring.name(QColor::HexArgb).toStdString() + " border " + std::to_string(border_px) +
                               (marker.has_photo ? " photo" : " no photo") + " v1";
    marker.image = *profile::kept_or_made_from_pixels("avatar_marker", avatar, recipe, [&]() -> std::optional<QImage> {
        return draw_avatar_marker(avatar, marker.has_photo, avatar_size, pad, disc, ring, border_px);
    });
    return marker;
}

}  // namespace quelvar::ui::academy_screen
