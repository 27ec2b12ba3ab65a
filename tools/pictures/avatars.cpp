// The avatars the profile offers: racing helmets seen from the side, each in its own livery on
// its own background, and the neutral picture that stands for the channel-icon option.
#include <cstdio>
#include <string>

#include <QLinearGradient>
#include <QRadialGradient>

#include "families.h"

namespace quelvar::pictures {
namespace {

// Native side of every avatar: sharp at the profile panel's 100 logical pixels on a display
// of twice the density, with room for a larger UI scale.
constexpr int kSide = 256;

// Each value picks one case in paint_livery, and the switch there has no default. A value added
// here without a case of its own would still build, but its helmet would come out with a bare
// shell.
enum class Livery { Stripe, Twin, Chevron, Checker, Star, Bolt, Split, Roundel, Wave, Dots, Diagonal, Flame };

// Filled by position in the table in draw_avatars. The first four members share one type, so a
// swapped pair of colours compiles and only shows in the picture.
struct Helmet {
    QColor background;
    QColor shell;
    QColor livery;
    QColor visor;
    Livery pattern;
};

// The helmet's outline, facing right, in the 256-pixel frame.
QPainterPath shell_path() {
    // The last curve ends on the starting point (62, 200), so closing the path adds no visible
    // edge and the outline stroke joins there without a gap. The other coordinates in this file
    // are fitted to this shape; moving it means rechecking them.
    QPainterPath path;
    path.moveTo(62, 200);
    path.cubicTo(38, 160, 44, 74, 122, 60);
    path.cubicTo(182, 50, 222, 92, 224, 138);
    path.cubicTo(226, 168, 218, 190, 204, 204);
    path.cubicTo(160, 214, 100, 212, 62, 200);
    path.closeSubpath();
    return path;
}

// The right edge, down to (225, 146), lies on the front of the shell. The visor is painted after
// the shell's clip is gone, so nothing trims it there if either path moves.
QPainterPath visor_path() {
    QPainterPath path;
    path.moveTo(128, 104);
    path.cubicTo(158, 92, 206, 94, 222, 116);
    path.lineTo(225, 146);
    path.cubicTo(196, 154, 150, 156, 128, 148);
    path.cubicTo(116, 138, 116, 114, 128, 104);
    path.closeSubpath();
    return path;
}

// The padded band along the helmet's lower edge.
QPainterPath neck_roll_path(const QPainterPath& shell) {
    QPainterPath edge;
    edge.moveTo(0, 182);
    edge.cubicTo(80, 196, 170, 198, 256, 178);
    // The two corners carry on from the curve's right end, down and back along the bottom of the
    // canvas, so the closed area lies below the curve. Intersecting it with the shell leaves only
    // the helmet's lower edge.
    return shell.intersected(closed_by(edge, {{256, 256}, {0, 256}}));
}

// The livery, painted with the shell as the clip.
void paint_livery(QPainter& painter, const Helmet& helmet) {
    const QColor& ink = helmet.livery;
    // Shapes here may run past the helmet, since the caller's clip cuts them at the shell. Without
    // that clip the stripes and checks would spill onto the background.
    switch (helmet.pattern) {
        case Livery::Stripe: {
            QPainterPath band;
            band.moveTo(236, 104);
            band.cubicTo(186, 56, 96, 50, 34, 118);
            stroke(painter, band, ink, 28);
            // The band reaches 14 pixels to each side of its centre line and this thin line covers
            // 23 to 29 below it, so about 9 pixels of shell show between them where the band runs
            // level.
            stroke(painter, band.translated(0, 26), lighter_by(helmet.shell, 0.4), 6);
            break;
        }
        case Livery::Twin: {
            QPainterPath line;
            line.moveTo(236, 96);
            line.cubicTo(186, 52, 96, 46, 30, 112);
            stroke(painter, line, ink, 10);
            stroke(painter, line.translated(0, 22), ink, 10);
            break;
        }
        case Livery::Chevron: {
            const QPainterPath vee = polyline({{60, 96}, {112, 140}, {60, 184}}, false);
            stroke(painter, vee, ink, 20);
            stroke(painter, vee.translated(-34, 0), ink, 12);
            break;
        }
        case Livery::Checker: {
            const int cell = 14;
            for (int row = 0; row < 2; ++row) {
                // 256 is not a multiple of 14, so the last column starts at 252 and ends at 266,
                // past the canvas. Stopping at the last whole cell would leave a strip without
                // checks.
                for (int column = 0; column * cell < kSide; ++column) {
                    if ((row + column) % 2 != 0) continue;
                    painter.fillRect(QRectF(column * cell, 154 + row * cell, cell, cell), ink);
                }
            }
            painter.fillRect(QRectF(0, 150, kSide, 3), ink);
            painter.fillRect(QRectF(0, 182, kSide, 3), ink);
            break;
        }
        case Livery::Star:
            painter.fillPath(star_path({96, 136}, 38, 16), ink);
            stroke(painter, star_path({96, 136}, 38, 16), lighter_by(ink, 0.5), 3);
            break;
        case Livery::Bolt: {
            const QPainterPath bolt =
                polyline({{30, 118}, {110, 100}, {96, 128}, {160, 118}, {64, 176}, {82, 142}, {24, 150}}, true);
            painter.fillPath(bolt, ink);
            break;
        }
        case Livery::Split: {
            QPainterPath seam;
            seam.moveTo(118, 0);
            seam.cubicTo(96, 90, 132, 150, 104, 256);
            // The corners continue from the seam's lower end to the bottom left and top left, so
            // the livery colour fills the back half of the helmet and the front keeps the shell
            // colour.
            painter.fillPath(closed_by(seam, {{0, 256}, {0, 0}}), ink);
            stroke(painter, seam, darker_by(ink, 0.35), 5);
            break;
        }
        case Livery::Roundel:
            // Painted from largest to smallest, each disc covering the middle of the one before.
            // Radii 34, 24 and 10 leave an outer ring 10 wide and a pale ring 14 wide around the
            // core.
            painter.fillPath(circle_path({94, 138}, 34), ink);
            painter.fillPath(circle_path({94, 138}, 24), lighter_by(helmet.shell, 0.6));
            painter.fillPath(circle_path({94, 138}, 10), ink);
            break;
        case Livery::Wave: {
            QPainterPath wave;
            wave.moveTo(20, 150);
            wave.cubicTo(60, 110, 90, 190, 130, 150);
            // The first control point continues the line on which the previous curve arrives at
            // (130, 150), rising at 45 degrees, so the two halves meet without a kink.
            wave.cubicTo(160, 120, 190, 160, 236, 132);
            stroke(painter, wave, ink, 24);
            stroke(painter, wave.translated(0, -30), lighter_by(ink, 0.45), 8);
            break;
        }
        case Livery::Dots:
            for (int row = 0; row < 6; ++row) {
                for (int column = 0; column < 8; ++column) {
                    // The radius grows from 3.0 in column 0 to 10.7 in column 7 while the centres
                    // stay 16 apart, so from column 5 on the neighbours in a row overlap (8.5 +
                    // 9.6 is more than 16). Odd rows shift by half a step.
                    const double radius = 3.0 + column * 1.1;
                    const QPointF centre(28 + column * 16 + (row % 2) * 8, 78 + row * 18);
                    painter.fillPath(circle_path(centre, radius), ink);
                }
            }
            break;
        case Livery::Diagonal:
            for (int i = 0; i < 3; ++i) {
                const QPainterPath slash = polyline({{40.0 + i * 34, 40}, {-10.0 + i * 34, 230}}, false);
                stroke(painter, slash, ink, 14);
            }
            break;
        case Livery::Flame: {
            QPainterPath flame;
            // The straight sides at x 236 and 24 lie outside the shell, so the clip hides them and
            // their outline. The base at y 196 is covered later by the neck roll, which leaves
            // only the flame's upper edge in view.
            flame.moveTo(236, 196);
            flame.lineTo(236, 150);
            flame.cubicTo(190, 150, 170, 120, 118, 112);
            flame.cubicTo(150, 132, 150, 140, 136, 142);
            flame.cubicTo(110, 124, 80, 110, 40, 114);
            flame.cubicTo(84, 132, 96, 150, 80, 156);
            flame.cubicTo(60, 146, 44, 148, 24, 160);
            flame.lineTo(24, 196);
            flame.closeSubpath();
            painter.fillPath(flame, ink);
            stroke(painter, flame, lighter_by(ink, 0.55), 4);
            break;
        }
    }
}

// Paints from back to front: backdrop, speed lines, shadow, shell with livery, neck roll, shading,
// outline, visor. Each layer relies on covering parts of the earlier ones, so the order matters.
QImage helmet_avatar(const Helmet& helmet) {
    QImage image = blank_canvas(kSide, helmet.background);
    QPainter painter(&image);
    smooth(painter);

    QRadialGradient backdrop(QPointF(84, 60), 300);
    backdrop.setColorAt(0.0, lighter_by(helmet.background, 0.18));
    backdrop.setColorAt(1.0, darker_by(helmet.background, 0.5));
    painter.fillRect(image.rect(), backdrop);

    // Speed lines behind the helmet and its shadow on the ground.
    for (int i = 0; i < 3; ++i) {
        // Going down, the lines get shorter and fainter: x 10 to 64 at alpha 46, 18 to 58 at 38,
        // then 26 to 52 at 30. Their right ends are tucked under the shell, which is painted
        // later.
        const QPainterPath line = polyline({{10.0 + i * 8, 108.0 + i * 30}, {64.0 - i * 6, 108.0 + i * 30}}, false);
        stroke(painter, line, with_alpha(Qt::white, 46 - i * 8), 7);
    }
    QRadialGradient shadow(QPointF(140, 222), 96);
    shadow.setColorAt(0.0, with_alpha(Qt::black, 110));
    shadow.setColorAt(1.0, with_alpha(Qt::black, 0));
    painter.save();
    // Moving the centre to the origin, scaling and moving back flattens the circle about its own
    // centre, so it stays at y 222 and reaches about 13 pixels up and down. The gradient is
    // squeezed along with it and still fades out at the rim.
    painter.translate(140, 222);
    painter.scale(1.0, 0.14);
    painter.translate(-140, -222);
    painter.fillPath(circle_path({140, 222}, 96), shadow);
    painter.restore();

    const QPainterPath shell = shell_path();
    const QPainterPath visor = visor_path();

    painter.save();
    painter.setClipPath(shell);
    painter.fillPath(shell, helmet.shell);
    paint_livery(painter, helmet);
    painter.fillPath(neck_roll_path(shell), QColor(22, 22, 24));
    // Gloss and underside shadow go on after the livery and the neck roll, so these are shaded
    // together with the shell and do not look pasted on.
    QRadialGradient gloss(QPointF(104, 78), 150);
    gloss.setColorAt(0.0, with_alpha(Qt::white, 120));
    gloss.setColorAt(0.55, with_alpha(Qt::white, 0));
    painter.fillPath(shell, gloss);
    QLinearGradient underside(QPointF(0, 118), QPointF(0, 214));
    underside.setColorAt(0.0, with_alpha(Qt::black, 0));
    underside.setColorAt(1.0, with_alpha(Qt::black, 110));
    painter.fillPath(shell, underside);
    // Dropping the clip before the outline matters: the stroke is centred on the shell's edge, and
    // under the clip only its inner half would remain.
    painter.restore();
    stroke(painter, shell, darker_by(helmet.shell, 0.7), 5);

    // The visor: tinted glass with one reflection, its pivot and its edge.
    QLinearGradient glass(QPointF(130, 98), QPointF(214, 156));
    glass.setColorAt(0.0, mix(helmet.visor, QColor(10, 12, 16), 0.35));
    glass.setColorAt(1.0, mix(helmet.visor, QColor(4, 5, 8), 0.8));
    painter.fillPath(visor, glass);
    painter.save();
    // The glints start above the visor and end below it, so they need this clip to stop at the
    // glass. It is lifted again before the visor's edge is stroked.
    painter.setClipPath(visor);
    const QPainterPath glint = polyline({{160, 90}, {184, 90}, {158, 160}, {140, 160}}, true);
    painter.fillPath(glint, with_alpha(Qt::white, 70));
    painter.fillPath(glint.translated(30, 0), with_alpha(Qt::white, 34));
    painter.restore();
    stroke(painter, visor, QColor(14, 14, 16), 5);
    painter.fillPath(circle_path({132, 126}, 7), QColor(60, 62, 66));
    painter.fillPath(circle_path({131, 125}, 3), QColor(150, 152, 156));
    // Ends painting before the image is handed back, so no painter is still active on it at the
    // return.
    painter.end();
    return image;
}

// A plain head-and-shoulders figure with a play mark: the option that stands for a channel's
// own icon before the icon is there.
QImage channel_icon_slot() {
    QImage image = blank_canvas(kSide, QColor(48, 48, 48));
    QPainter painter(&image);
    smooth(painter);
    QRadialGradient backdrop(QPointF(96, 70), 300);
    backdrop.setColorAt(0.0, QColor(88, 88, 92));
    backdrop.setColorAt(1.0, QColor(30, 30, 32));
    painter.fillRect(image.rect(), backdrop);

    const QColor figure(176, 178, 184);
    painter.fillPath(circle_path({128, 98}, 44), figure);
    QPainterPath shoulders;
    // The shoulders start at y 262, below the 256-pixel canvas, so the flat closing edge is never
    // seen and the figure runs off the picture.
    shoulders.moveTo(44, 262);
    shoulders.cubicTo(44, 186, 84, 156, 128, 156);
    shoulders.cubicTo(172, 156, 212, 186, 212, 262);
    shoulders.closeSubpath();
    painter.fillPath(shoulders, figure);

    const QPointF badge_centre(196, 196);
    // This dark disc is 7 pixels wider in radius than the badge on top of it, which leaves a ring
    // that separates the badge from the shoulder behind.
    painter.fillPath(circle_path(badge_centre, 44), QColor(30, 30, 32));
    QLinearGradient badge(QPointF(160, 160), QPointF(232, 232));
    badge.setColorAt(0.0, QColor(0xFF, 0xB7, 0x4D));
    badge.setColorAt(1.0, QColor(0xF5, 0x8A, 0x13));
    painter.fillPath(circle_path(badge_centre, 37), badge);
    const QPainterPath play = polyline({{184, 176}, {218, 196}, {184, 216}}, true);
    painter.fillPath(play, QColor(24, 24, 26));
    // Stroking the triangle in its own fill colour makes it about 2.5 pixels larger on each side.
    stroke(painter, play, QColor(24, 24, 26), 5);
    painter.end();
    return image;
}

}  // namespace

void draw_avatars(PictureSink& sink) {
    // The position in this table decides the file name: the first entry becomes avatar_01 and the
    // twelfth avatar_12. Inserting or reordering entries gives existing names other pictures,
    // while appending leaves them as they are.
    const Helmet helmets[] = {
        {QColor("#2d5f91"), QColor("#f2f2f2"), QColor("#e53935"), QColor("#20344a"), Livery::Stripe},
        {QColor("#3d9140"), QColor("#ffd23f"), QColor("#1e1e1e"), QColor("#1b1b1b"), Livery::Chevron},
        {QColor("#6b4f7d"), QColor("#262626"), QColor("#f5a623"), QColor("#d4a017"), Livery::Twin},
        {QColor("#8a2d2d"), QColor("#e53935"), QColor("#fafafa"), QColor("#1b1b1b"), Livery::Checker},
        {QColor("#1f639f"), QColor("#f5a623"), QColor("#1f3a5f"), QColor("#2a6bd1"), Livery::Star},
        {QColor("#4f7d62"), QColor("#2e2e2e"), QColor("#59ff59"), QColor("#1d3a28"), Livery::Bolt},
        {QColor("#7d6a4f"), QColor("#2196f3"), QColor("#fafafa"), QColor("#1b1b1b"), Livery::Split},
        {QColor("#463b1f"), QColor("#fafafa"), QColor("#d4af37"), QColor("#d4a017"), Livery::Roundel},
        {QColor("#263247"), QColor("#8ab4f8"), QColor("#1f639f"), QColor("#1b1b1b"), Livery::Wave},
        {QColor("#7d4f5f"), QColor("#f3c1d2"), QColor("#8e2f58"), QColor("#4a1f33"), Livery::Dots},
        {QColor("#3a3a3a"), QColor("#c62828"), QColor("#151515"), QColor("#a33939"), Livery::Diagonal},
        {QColor("#5a3410"), QColor("#1a1a1a"), QColor("#ff7a1a"), QColor("#2a6bd1"), Livery::Flame},
    };
    int number = 0;
    for (const Helmet& helmet : helmets) {
        char name[32];
        // The counter goes up before it is printed, so numbering starts at 01. A two-digit name
        // takes 22 bytes with its terminator, which fits the buffer.
        std::snprintf(name, sizeof name, "avatars/avatar_%02d.png", ++number);
        sink.save(name, helmet_avatar(helmet));
    }
    sink.save("avatars/youtube_icon_slot.png", channel_icon_slot());
}

}  // namespace quelvar::pictures
