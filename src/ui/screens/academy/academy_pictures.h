#pragma once
// The pictures of the academy illustration: the lesson picture fitted into its box with rounded
// corners, the mortarboard fitted into its box, and the round avatar marker (a ring around a
// disc, with the avatar inside when there is one). Loaders log their failure and answer nothing,
// and the illustration then draws its own shapes instead.
#include <optional>

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace quelvar::ui::academy_screen {

// The picture at `path` fitted into `box` (it may be enlarged), corners rounded by
// `corner_radius` pixels; nothing when it cannot be read.
std::optional<QImage> load_lesson_picture(const QString& path, QSize box, int corner_radius);
// The mortarboard at `path` fitted into `box`; nothing, silently, for a missing file.
std::optional<QImage> load_mortarboard_picture(const QString& path, QSize box);

struct AvatarMarker {
    QImage image;  // square, avatar_size + 2 x pad
    // The avatar was drawn inside the ring; otherwise the caller writes the initials over it.
    bool has_photo = false;
};
// A 1x1 (or null) avatar counts as none: the avatar loaders answer one when no picture loaded.
AvatarMarker make_avatar_marker(const QImage& avatar, int avatar_size, int pad, const QColor& disc,
                                const QColor& ring, int border_px);

}  // namespace quelvar::ui::academy_screen
