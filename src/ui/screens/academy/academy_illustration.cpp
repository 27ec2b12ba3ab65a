/*
 * Draws the lesson picture, the progress track with the avatar on it and the mortarboard at its
 * end. Inputs are only stored by set_inputs; draw() turns them into a finished scene, and
 * paintEvent paints that scene without looking at the inputs again. Resizes reach draw() through
 * two timers, so bursts are folded together. A signature of the last scene lets draw() skip work
 * when nothing it compares has changed, and the two loaded pictures are cached by path and box
 * size. A new input therefore shows only after draw() or schedule_redraw().
 */
#include "ui/screens/academy/academy_illustration.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QResizeEvent>

#include "ui/foundation/canvas.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"
#include "ui/screens/academy/academy_pictures.h"

namespace quelvar::ui::academy_screen {
namespace illustration_detail {

// Hex notation is tried first, then whatever else QColor can read, such as a colour name; the
// theme's fallback colour covers the rest.
QColor colour_or(const std::string& text, std::string_view fallback) {
    if (auto c = parse_hex_color(text)) return *c;
    const QColor named = QColor::fromString(QString::fromStdString(text));
    return named.isValid() ? named : theme_color(fallback);
}

int cut_toward_zero(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace illustration_detail
using namespace illustration_detail;

AcademyIllustration::AcademyIllustration(QWidget* parent) : QWidget(parent), load_picture_(&load_lesson_picture) {
    const ScaleFactors scale = current_scale_factors();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The margins are added on both sides so that canvas_width() starts out at the scaled picture
    // width, before any layout has run.
    resize(scale.px(LESSON_IMAGE_WIDTH) + 2 * scale.px(SIDE_SPACING), scale.px(std::round(LESSON_IMAGE_WIDTH * LESSON_IMAGE_ASPECT)));
    // sizeHint() reports minimumHeight(), so a height has to be set here; draw() later replaces it
    // with the computed one.
    setFixedHeight(scale.px(std::round(LESSON_IMAGE_WIDTH * LESSON_IMAGE_ASPECT)));
    for (QTimer* timer : {&idle_redraw_, &settled_redraw_}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] { draw(); });
    }
    idle_redraw_.setInterval(REDRAW_IDLE_MS);
    settled_redraw_.setInterval(REDRAW_SETTLED_MS);
}

QSize AcademyIllustration::sizeHint() const {
    return {current_scale_factors().px(LESSON_IMAGE_WIDTH) + 2 * side_spacing(), minimumHeight()};
}

int AcademyIllustration::side_spacing() const { return current_scale_factors().px(SIDE_SPACING); }

// Held at 0 because a widget narrower than its two margins would otherwise give a negative width.
int AcademyIllustration::canvas_width() const { return std::max(0, width() - 2 * side_spacing()); }

void AcademyIllustration::set_inputs(IllustrationView view) { view_ = std::move(view); }

void AcademyIllustration::schedule_redraw() {
    // Starting a running timer restarts it, so during a burst the settled redraw waits for 150 ms
    // without a new request. If the idle redraw already drew the final state, the second one ends
    // at the signature check.
    idle_redraw_.start();
    settled_redraw_.start();
}

void AcademyIllustration::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // draw() may change the fixed height and so lead back here. That ends by itself: height is no
    // input to the geometry, so the next draw() at the same width finds an equal signature.
    schedule_redraw();
}

bool AcademyIllustration::draw() {
    const ScaleFactors scale = current_scale_factors();
    IllustrationInputs in;
    in.screen_width = parentWidget() ? parentWidget()->width() : width();
    in.canvas_width = canvas_width();
    in.completed_ratio = view_.completed_ratio;
    in.is_finalize = view_.is_finalize;
    const IllustrationGeometry g = illustration_geometry(in, scale);

    std::string colour = QString::fromStdString(view_.placeholder_color).trimmed().toStdString();
    // The default and the "?" below are filled in before the signature is built, so an empty value
    // and its spelled-out default count as the same drawing.
    if (colour.empty()) colour = std::string(theme::ACADEMY_PLACEHOLDER_DEFAULT);
    const std::string number = view_.lesson_number.empty() ? std::string("?") : view_.lesson_number;
    const IllustrationSignature sig = illustration_signature(g, view_.avatar_id, view_.image_path, number, colour);
    if (drawn_sig_ && *drawn_sig_ == sig) return false;

    // The scene is built aside and only replaces the shown one when it is whole, and the
    // signature is taken only then: a drawing that fails half-way is redone by the next
    // request with the same inputs.
    Scene next;
    next.geometry = g;
    next.placeholder_color = QString::fromStdString(colour);
    next.lesson_number = QString::fromStdString(number);
    next.initials = QString::fromStdString(view_.initials);

    if (!view_.image_path.empty()) {
        auto key = std::make_tuple(view_.image_path, g.image_width, g.image_height);
        // A null cache forces a new load even when the key matches, so a picture that failed to
        // load is tried again by the next drawing that gets past the signature check.
        if (!picture_key_ || *picture_key_ != key || picture_cache_.isNull()) {
            const auto loaded = load_picture_(QString::fromStdString(view_.image_path),
                                              QSize(g.image_width, g.image_height), scale.px(PICTURE_CORNER_RADIUS));
            picture_cache_ = loaded ? *loaded : QImage();
            picture_key_ = std::move(key);
        }
        next.picture = picture_cache_;
    }

    // Built anew for each scene rather than cached; its image may be null, in which case
    // paintEvent draws a plain circle.
    AvatarMarker marker = make_avatar_marker(view_.avatar, g.avatar_size, g.avatar_pad,
                                             theme_color(theme::AVATAR_PLACEHOLDER), theme_color(theme::ACCENT),
                                             g.border_px);
    next.marker = std::move(marker.image);
    next.marker_has_photo = marker.has_photo;

    if (!view_.mortarboard_path.empty()) {
        // Read once for its box: the track is redrawn at each change of progress or width.
        auto key = std::make_tuple(view_.mortarboard_path, g.hat_max_width, g.hat_max_height);
        if (!mortarboard_key_ || *mortarboard_key_ != key) {
            const auto hat = load_mortarboard_picture(QString::fromStdString(view_.mortarboard_path),
                                                      QSize(g.hat_max_width, g.hat_max_height));
            mortarboard_cache_ = hat ? *hat : QImage();
            // A missing file is looked for again next time: it may be put back.
            if (hat) {
                mortarboard_key_ = std::move(key);
            } else {
                mortarboard_key_.reset();
            }
        }
        next.mortarboard = mortarboard_cache_;
    }

    // Both limits are compared because setFixedHeight sets both. A resize it causes only starts
    // the timers through resizeEvent, so draw() is not entered again before the new scene is
    // stored.
    if (minimumHeight() != g.canvas_height || maximumHeight() != g.canvas_height) {
        setFixedHeight(g.canvas_height);
    }
    scene_ = std::move(next);
    drawn_sig_ = sig;
    ++drawings_;
    // Only requests a repaint; the scene and its signature are already in place when paintEvent
    // runs.
    update();
    return true;
}

void AcademyIllustration::paintEvent(QPaintEvent*) {
    // Before the first draw() there is no geometry to paint from.
    if (!drawn_sig_) return;
    const IllustrationGeometry& g = scene_.geometry;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), theme_color(theme::BG));
    // The background is filled before clipping so that it also covers the margins. The clip is set
    // in widget coordinates, then the origin moves to the canvas's left edge, where the geometry's
    // x values start. The geometry can be wider than the canvas, and the clip keeps that excess
    // off the right margin.
    painter.setClipRect(QRect(side_spacing(), 0, canvas_width(), height()));
    painter.translate(side_spacing(), 0);

    if (!scene_.picture.isNull()) {
        // Centred by the picture's own width, which may be less than the box: one 837 wide in a
        // 1100 wide canvas starts at 131.5.
        painter.drawImage(QPointF(g.width / 2.0 - scene_.picture.width() / 2.0, g.image_top), scene_.picture);
    } else {
        const QRectF box(g.image_left, g.image_top, g.image_width, g.image_height);
        painter.setPen(QPen(theme_color(theme::MUTED_TEXT), 2));
        painter.setBrush(colour_or(scene_.placeholder_color.toStdString(), theme::ACADEMY_PLACEHOLDER_DEFAULT));
        painter.drawRect(box);
        painter.setPen(QColor(Qt::white));
        painter.setFont(to_qfont({theme::font_family(), 54, true}));
        painter.drawText(box, Qt::AlignCenter, scene_.lesson_number);
    }

    // Painted after the picture and before the avatar, as the avatar overlaps both. The whole
    // track has one colour, so progress shows only in where the avatar stands.
    draw_pill_bar(painter, g.bar_left, g.bar_top, g.hat_center_x, g.bar_bottom, theme_color(theme::PROGRESS_FILL));

    const QPointF centre(g.avatar_center_x, g.avatar_center_y);
    if (!scene_.marker.isNull()) {
        painter.drawImage(QPointF(centre.x() - scene_.marker.width() / 2.0, centre.y() - scene_.marker.height() / 2.0),
                          scene_.marker);
    } else {
        const double r = g.avatar_r + g.avatar_pad;
        painter.setPen(QPen(theme_color(theme::TEXT), g.border_px));
        painter.setBrush(theme_color(theme::AVATAR_PLACEHOLDER));
        painter.drawEllipse(centre, r, r);
    }
    // Initials are needed over the plain circle and also over a marker image that carries no
    // photo.
    if (scene_.marker.isNull() || !scene_.marker_has_photo) {
        // With px(24) at 24 and a marker scale of 1.35 the size is 32; small scales stop at 10.
        const int size = std::max(10, cut_toward_zero(current_scale_factors().px(24) * g.marker_scale));
        painter.setPen(QColor(Qt::white));
        painter.setFont(to_qfont({theme::font_family(), size, true}));
        const double r = g.avatar_r + g.avatar_pad;
        painter.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, scene_.initials);
    }

    // Painted last, so the hat lies over the avatar once that reaches the end of the track.
    if (!scene_.mortarboard.isNull())
        painter.drawImage(QPointF(cut_toward_zero(g.hat_center_x) - scene_.mortarboard.width() / 2.0, 0), scene_.mortarboard);
    else
        paint_mortarboard_shapes(painter);
}

void AcademyIllustration::paint_mortarboard_shapes(QPainter& painter) const {
    const IllustrationGeometry& g = scene_.geometry;
    const ScaleFactors scale = current_scale_factors();
    // Offsets keep their fraction, so o(38) is 51.3 at a marker scale of 1.35, while pen widths
    // are cut to whole pixels and kept at 1 or more.
    const auto o = [&](double n) { return scale.px(n) * g.marker_scale; };
    const auto line = [&](double n) { return std::max(1, cut_toward_zero(scale.px(n) * g.marker_scale)); };
    const double hx = g.hat_center_x, hy = g.hat_center_y;
    const QColor bg = theme_color(theme::BG), text = theme_color(theme::TEXT), fill = theme_color(theme::PROGRESS_FILL);

    painter.setPen(QPen(text, line(2)));
    painter.setBrush(bg);
    painter.drawPolygon(QPolygonF({QPointF(hx - o(38), hy), QPointF(hx, hy - o(16)), QPointF(hx + o(38), hy),
                                   QPointF(hx, hy + o(16))}));
    // Drawn after the board, so its background fill covers the board's lower tip, which reaches
    // o(16) below the centre.
    painter.drawRect(QRectF(QPointF(hx - o(16), hy + o(10)), QPointF(hx + o(16), hy + o(24))));
    painter.setPen(QPen(fill, line(3)));
    painter.drawLine(QPointF(hx + o(24), hy + o(2)), QPointF(hx + o(34), hy + o(42)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The box spans 30 to 38 across and 38 to 46 down, so its centre (34, 42) is where the line
    // above ends.
    painter.drawEllipse(QRectF(QPointF(hx + o(30), hy + o(38)), QPointF(hx + o(38), hy + o(46))));
}

}  // namespace quelvar::ui::academy_screen
