// The diploma lesson's pictures: before any star the graduation podium with the cap and the
// rolled diploma on it; after it the diploma itself, whose seal and laurels are bronze with one
// star, silver with two and gold with three; and the mortarboard that stands at the end of the
// course's track, on the player's avatar once the course is done.
#include <QLinearGradient>
#include <QRadialGradient>

#include "families.h"
#include "lesson_scene.h"

namespace quelvar::pictures {
namespace {

// The track shows the mortarboard at most some 150 pixels high on a dense display.
constexpr int kMortarboardSide = 256;

// The tones one award is painted in. Light and mid make the gradients of the leaves and the seal's
// face, dark draws stems, edges and the struck stars, and ribbon colours the tails of the seal.
struct Metal {
    QColor light;
    QColor mid;
    QColor dark;
    QColor ribbon;
};
const Metal kBronze{QColor("#f3c79a"), QColor("#c07a3e"), QColor("#6e3d17"), QColor("#8a2d2d")};
const Metal kSilver{QColor("#ffffff"), QColor("#c6c9ce"), QColor("#6d7178"), QColor("#2f5fa0")};
const Metal kGold{QColor("#fff1a8"), QColor("#e3b43c"), QColor("#8a6210"), QColor("#c8102e")};

// The ends are open: a count under 2, zero included, gives bronze, and anything from 3 up gives
// gold. The reference points to a constant of this file, so callers may keep it.
const Metal& metal_for(int stars) { return stars >= 3 ? kGold : stars == 2 ? kSilver : kBronze; }

// A dark stage lit from above, the backdrop of the diploma.
void paint_stage(QPainter& painter) {
    // Centred above the middle of the picture. Past the radius of 640 the gradient stays at its
    // last colour, so the corners are evenly dark.
    QRadialGradient light(QPointF(kLessonWidth / 2.0, 180), 640);
    light.setColorAt(0, QColor("#35558a"));
    light.setColorAt(1, QColor("#121a2e"));
    painter.fillRect(QRectF(0, 0, kLessonWidth, kLessonHeight), light);
}

// A laurel branch curving up from `foot`, to the left, or to the right when `mirrored`.
void paint_laurel(QPainter& painter, QPointF foot, double height, bool mirrored, const Metal& metal) {
    // The sign turns the sideways offsets and leaves the heights alone, so both branches are exact
    // mirror images. With height 300 the left stem bulges through control points 135 to the left
    // and ends 30 to the left and 300 above its foot.
    const double m = mirrored ? -1 : 1;
    QPainterPath stem;
    stem.moveTo(foot);
    stem.cubicTo(foot + QPointF(-m * height * 0.45, -height * 0.3), foot + QPointF(-m * height * 0.45, -height * 0.75),
                 foot + QPointF(-m * height * 0.1, -height));
    stroke(painter, stem, metal.dark, 4);
    // Ninths from 1 to 8 keep the leaves off the foot and the tip of the stem. Two leaves at each
    // place make sixteen.
    for (int i = 1; i <= 8; ++i) {
        const double t = i / 9.0;
        const QPointF at = stem.pointAtPercent(t);
        const double angle = stem.angleAtPercent(t);
        for (const double side : {-1.0, 1.0}) {
            // The shift and the turn belong to one leaf; without save and restore they would pile
            // up from leaf to leaf.
            painter.save();
            painter.translate(at);
            // angleAtPercent counts anticlockwise while the painter turns clockwise, hence the
            // minus. The leaves then stand 40 degrees to either side of the stem's direction.
            painter.rotate(-angle + side * 40);
            QPainterPath leaf;
            // The ellipse begins at x 0, so its base sits on the stem and the turn swings the leaf
            // about that point. The gradient below is set in the same coordinates and turns along
            // with it.
            leaf.addEllipse(QRectF(0, -6, 30, 12));
            QLinearGradient shine(0, -6, 0, 6);
            shine.setColorAt(0, metal.light);
            shine.setColorAt(1, metal.mid);
            painter.fillPath(leaf, shine);
            painter.restore();
        }
    }
}

// The seal at `centre` with its ribbon tails and one to three stars struck into it.
void paint_seal(QPainter& painter, QPointF centre, int stars, const Metal& metal) {
    // The tails come first so that the seal covers their upper ends. The point 16 above the lower
    // edge cuts the swallowtail notch, and the right tail is a little darker than the left.
    for (const double sign : {-1.0, 1.0}) {
        const QPointF top = centre + QPointF(sign * 18, 20);
        const QPointF end = centre + QPointF(sign * 44, 112);
        painter.fillPath(polyline({top + QPointF(-16, 0), top + QPointF(16, 0), end + QPointF(16, 0),
                                   end + QPointF(0, -16), end + QPointF(-16, 0)},
                                  true),
                         sign < 0 ? metal.ribbon : darker_by(metal.ribbon, 0.15));
    }
    // The dark shape is slightly larger than the mid-toned one laid over it, which leaves a thin
    // dark edge all round.
    painter.fillPath(star_path(centre, 66, 58, 28), metal.dark);
    painter.fillPath(star_path(centre, 62, 55, 28), metal.mid);
    // The gradient's centre sits up and to the left of the seal's, so the light seems to fall from
    // there.
    QRadialGradient face(centre - QPointF(16, 18), 70);
    face.setColorAt(0, metal.light);
    face.setColorAt(1, metal.mid);
    painter.fillPath(circle_path(centre, 48), face);
    stroke(painter, circle_path(centre, 42), metal.dark, 2);
    const double gap = 33;
    for (int i = 0; i < stars; ++i) {
        // Spreads the stars evenly about the middle: one sits at 0, two at -16.5 and 16.5, three
        // at -33, 0 and 33.
        const double x = (i - (stars - 1) / 2.0) * gap;
        // Three stars form a shallow arch, the middle one 8 up and the outer ones 6 down; one or
        // two stay level.
        const double y = stars == 3 && i != 1 ? 6 : stars == 3 ? -8 : 0;
        painter.fillPath(star_path(centre + QPointF(x, y), 15, 6.5), metal.dark);
    }
}

// A line of handwriting: a wavy stroke.
QPainterPath signature(QPointF start, double width) {
    QPainterPath line;
    line.moveTo(start);
    // Six equal waves, each ending back on the base line. The control points are measured back
    // from the wave's end: with a width of 150 a wave is 25 long, pulled 18 up at first and then
    // 14 down.
    for (int i = 0; i < 6; ++i) {
        const double x = start.x() + width * (i + 1) / 6;
        line.cubicTo(QPointF(x - width / 9, start.y() - 18), QPointF(x - width / 18, start.y() + 14),
                     QPointF(x, start.y()));
    }
    return line;
}

// Paints from back to front: stage, confetti, shadow, sheet, print, seal, laurels. The confetti
// lies behind the paper because it is painted before it.
void paint_diploma(QPainter& painter, int stars) {
    const Metal& metal = metal_for(stars);
    paint_stage(painter);
    // More stars bring more confetti: 70, 100 and 130 pieces for one, two and three. The last
    // argument changes with the stars as well.
    paint_confetti(painter, QRectF(0, 0, kLessonWidth, kLessonHeight), 40 + 30 * stars,
                   0xd1b10u + static_cast<std::uint32_t>(stars));
    // Everything on the page is measured from this rectangle, which runs from 290 to 810 across
    // and from 34 to 434 down, so moving it takes the print and the seal along.
    const QRectF paper(290, 34, 520, 400);
    QPainterPath shadow;
    shadow.addRoundedRect(paper.translated(8, 10), 6, 6);
    painter.fillPath(shadow, QColor(0, 0, 0, 90));
    QLinearGradient cream(paper.topLeft(), paper.bottomRight());
    cream.setColorAt(0, QColor("#fbf6e6"));
    cream.setColorAt(1, QColor("#efe3c2"));
    QPainterPath sheet;
    sheet.addRoundedRect(paper, 4, 4);
    painter.fillPath(sheet, cream);
    // Two frames, 16 and 24 inside the sheet's edge. drawRect also fills with the painter's
    // current brush, so no brush may be set here or the frames would cover the paper.
    painter.setPen(QPen(metal.dark, 4));
    painter.drawRect(paper.adjusted(16, 16, -16, -16));
    painter.setPen(QPen(metal.mid, 1.5));
    painter.drawRect(paper.adjusted(24, 24, -24, -24));
    painter.setPen(Qt::NoPen);

    // The chequered flag at the head of the page, then the heading and the lines under it.
    const double cell = 12, flag_left = paper.center().x() - 5 * cell;
    // Twenty cells of 12 make a flag of 120 by 24 centred on the page. Cells whose row and column
    // add up to an odd number are light, so the top left one is dark.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 10; ++column)
            painter.fillRect(QRectF(flag_left + column * cell, paper.top() + 50 + row * cell, cell, cell),
                             (row + column) % 2 ? QColor("#f4f4f4") : QColor("#1d1e22"));
    // The thin outline keeps the light cells from melting into the cream paper. The pen is taken
    // off again afterwards so that it can't outline a later shape.
    painter.setPen(QPen(QColor("#1d1e22"), 1));
    painter.drawRect(QRectF(flag_left, paper.top() + 50, 10 * cell, 2 * cell));
    painter.setPen(Qt::NoPen);
    // Bars stand for text, so the picture needs no font and no language. Each is centred on the
    // page, and a corner radius of half the thickness gives it round ends.
    const auto bar = [&](double y, double width, double thickness, const QColor& colour) {
        QPainterPath line;
        line.addRoundedRect(QRectF(paper.center().x() - width / 2, y, width, thickness), thickness / 2, thickness / 2);
        painter.fillPath(line, colour);
    };
    bar(paper.top() + 104, 300, 16, QColor("#2b2d31"));
    bar(paper.top() + 146, 360, 7, QColor("#9a9384"));
    bar(paper.top() + 170, 320, 7, QColor("#9a9384"));
    bar(paper.top() + 194, 340, 7, QColor("#9a9384"));
    bar(paper.top() + 232, 220, 11, metal.dark);
    stroke(painter, signature({paper.left() + 70, paper.bottom() - 78}, 150), QColor("#1f3f7a"), 2.5);
    painter.fillRect(QRectF(paper.left() + 60, paper.bottom() - 60, 180, 2), QColor("#6d6656"));
    // The centre lies 92 above the paper's lower edge while the ribbon tails reach 112 below the
    // centre, so they hang out over the edge.
    paint_seal(painter, {paper.right() - 110, paper.bottom() - 92}, stars, metal);

    paint_laurel(painter, {paper.left() - 60, 400}, 300, false, metal);
    paint_laurel(painter, {paper.right() + 60, 400}, 300, true, metal);
}

// Turns the star count into part of the function, so that each diploma can be handed over as a
// painting function that takes nothing but the painter.
template <int Stars>
void paint_diploma_of(QPainter& painter) {
    paint_diploma(painter, Stars);
}

// A rolled diploma tied with a ribbon, lying along `from` to `to`.
void paint_scroll(QPainter& painter, QPointF from, QPointF to, double thickness) {
    // The roll is the outline of a thick line from end to end. Flat caps end it exactly at the two
    // points, where round ones would lengthen it.
    QPainterPathStroker roll;
    roll.setWidth(thickness);
    roll.setCapStyle(Qt::FlatCap);
    QPainterPath axis;
    axis.moveTo(from);
    axis.lineTo(to);
    const QPainterPath body = roll.createStroke(axis);
    // The shading runs straight down across the start point and does not turn with the roll, so it
    // suits a scroll lying nearly level, like the one on the podium.
    QLinearGradient cream(from + QPointF(0, -thickness / 2), from + QPointF(0, thickness / 2));
    cream.setColorAt(0, QColor("#fffaf0"));
    cream.setColorAt(1, QColor("#d9caa3"));
    painter.fillPath(body, cream);
    // The open end, painted over the flat cut of the body; the smaller ring inside it suggests the
    // rolled sheet.
    painter.fillPath(circle_path(to, thickness / 2), QColor("#efe3c2"));
    stroke(painter, circle_path(to, thickness / 4), QColor("#c9b68a"), 2);
    const QPointF middle = (from + to) / 2;
    QPainterPath band;
    band.moveTo(middle + QPointF(-4, -thickness / 2 - 1));
    band.lineTo(middle + QPointF(-4, thickness / 2 + 1));
    stroke(painter, band, QColor("#c8102e"), 10);
    painter.fillPath(polyline({middle + QPointF(-4, thickness / 2), middle + QPointF(-22, thickness / 2 + 30),
                               middle + QPointF(-10, thickness / 2 + 26), middle + QPointF(0, thickness / 2 + 34),
                               middle + QPointF(8, thickness / 2 + 2)},
                              true),
                     QColor("#a50d26"));
}

// A floodlight tower at `x`, its lamps glowing over the stadium.
void paint_floodlight(QPainter& painter, double x, double top) {
    QPainterPath mast;
    mast.moveTo(x, kLessonHorizon);
    mast.lineTo(x, top + 30);
    stroke(painter, mast, QColor("#2b2d3a"), 6);
    // The outer colour is the lamp's own with no opacity, so the glow fades away without a grey
    // fringe or a visible rim. The lamp head is painted after it and stays bright.
    QRadialGradient glow(QPointF(x, top + 14), 110);
    glow.setColorAt(0, QColor(255, 250, 220, 190));
    glow.setColorAt(1, QColor(255, 250, 220, 0));
    painter.fillPath(circle_path({x, top + 14}, 110), glow);
    painter.fillRect(QRectF(x - 30, top, 60, 28), QColor("#fffbe8"));
}

void paint_graduation(QPainter& painter) {
    QLinearGradient sky(0, 0, 0, kLessonHorizon);
    sky.setColorAt(0, QColor("#26325e"));
    sky.setColorAt(1, QColor("#f0a860"));
    // The sky reaches 2 below the horizon, and what is painted later covers the overlap, so no
    // seam can show between them.
    painter.fillRect(QRectF(0, 0, kLessonWidth, kLessonHorizon + 2), sky);
    paint_floodlight(painter, 140, 70);
    paint_floodlight(painter, 960, 70);
    // The grandstands round the podium, their crowd a speckle of colours.
    painter.fillRect(QRectF(0, 220, kLessonWidth, kLessonHorizon - 220), QColor("#3a3150"));
    Scatter crowd(0xc40du);
    for (const QPointF& at : crowd.spread(QRectF(0, 228, kLessonWidth, 64), 420))
        painter.fillPath(circle_path(at, 2.4),
                         with_alpha(mix(QColor("#f0a860"), QColor("#e8eef7"), crowd.uniform(0, 1)), 170));
    QLinearGradient floor(0, kLessonHorizon, 0, kLessonHeight);
    floor.setColorAt(0, QColor("#5a6470"));
    floor.setColorAt(1, QColor("#2f353d"));
    painter.fillRect(QRectF(0, kLessonHorizon, kLessonWidth, kLessonHeight - kLessonHorizon), floor);

    // Each step is a block from its top down to the picture's lower edge, with a lighter strip of
    // 10 along the top.
    const auto step = [&](double left, double top, double width, const QColor& face) {
        painter.fillRect(QRectF(left, top, width, kLessonHeight - top), face);
        painter.fillRect(QRectF(left, top, width, 10), lighter_by(face, 0.25));
    };
    // The steps for second, third and first place, by height. The middle one spans 470 to 630 and
    // overlaps both neighbours by 10, so it has to come last to stand in front.
    step(330, 360, 150, QColor("#9aa0a8"));
    step(620, 384, 150, QColor("#a8733e"));
    step(470, 320, 160, QColor("#d4a63a"));
    // The cap's rim rests on the top step.
    paint_mortarboard(painter, QRectF(472, 182, 156, 156));
    // Lies on the left step: with its thickness of 24 the lower edge is at about 358 at one end
    // and 352 at the other, just above the step's top at 360.
    paint_scroll(painter, {360, 346}, {460, 340}, 24);
    paint_confetti(painter, QRectF(0, 0, kLessonWidth, 320), 80, 0x9a7du);
}

}  // namespace

// The hat is drawn on a square of 256 units and scaled into the box, so line widths shrink with
// it: on the podium, in a box of 156, the rim of 5 comes out about 3 wide. A box that is not
// square would stretch the hat. The painter's own transform is back in place afterwards.
void paint_mortarboard(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / kMortarboardSide, box.height() / kMortarboardSide);
    const QColor black("#1f2226"), edge("#3d424a"), gold("#f5a623");
    QPainterPath cap;
    cap.moveTo(64, 100);
    cap.lineTo(64, 196);
    cap.cubicTo(96, 226, 160, 226, 192, 196);
    cap.lineTo(192, 100);
    cap.closeSubpath();
    // The lightest tone lies a little left of the middle and both sides are dark, which makes the
    // flat shape look round.
    QLinearGradient round(64, 0, 192, 0);
    round.setColorAt(0, QColor("#15171a"));
    round.setColorAt(0.45, QColor("#3a3f47"));
    round.setColorAt(1, QColor("#15171a"));
    painter.fillPath(cap, round);
    // A light rim keeps the black cap apart from the dark screen behind it.
    const QColor rim("#c9ccd1");
    stroke(painter, cap, rim, 5);
    // The board's thickness shows as a band under its two front edges.
    painter.fillPath(polyline({{6, 82}, {128, 134}, {250, 82}, {250, 92}, {128, 144}, {6, 92}}, true), edge);
    // The board comes after the cap and the band. At the cap's left side its front edge is at
    // about 107, below the cap's top at 100, so the join is hidden.
    const QPainterPath board = polyline({{128, 30}, {250, 82}, {128, 134}, {6, 82}}, true);
    QLinearGradient top(128, 30, 128, 134);
    top.setColorAt(0, QColor("#3a3f47"));
    top.setColorAt(1, black);
    painter.fillPath(board, top);
    stroke(painter, board, rim, 5);
    // Runs from the middle of the board over its right front edge, which at x 222 lies at about
    // 94, and then hangs straight down to 170.
    QPainterPath cord;
    cord.moveTo(128, 82);
    cord.cubicTo(170, 84, 206, 90, 222, 98);
    cord.lineTo(222, 170);
    stroke(painter, cord, gold, 6);
    painter.fillPath(circle_path({128, 82}, 9), gold);
    // The tassel starts at 166, above the end of the cord, so the two join without a gap.
    painter.fillPath(polyline({{214, 166}, {230, 166}, {238, 226}, {206, 226}}, true), gold);
    // Five threads, at 210, 216, 222, 228 and 234. These steps are exact in a double, so the last
    // one isn't lost to rounding.
    for (double x = 210; x <= 234; x += 6) {
        QPainterPath thread;
        thread.moveTo(x, 190);
        thread.lineTo(x, 224);
        stroke(painter, thread, QColor("#c7801a"), 1.5);
    }
    painter.restore();
}

void draw_graduation(PictureSink& sink) {
    save_lesson_picture(sink, "academy_images/academy_11.png", paint_graduation);
    save_lesson_picture(sink, "academy_images/diploma_1.png", paint_diploma_of<1>);
    save_lesson_picture(sink, "academy_images/diploma_2.png", paint_diploma_of<2>);
    save_lesson_picture(sink, "academy_images/diploma_3.png", paint_diploma_of<3>);
    // Transparent because the hat is laid over other things, such as an avatar, and has no scene
    // of its own.
    QImage hat = blank_canvas(kMortarboardSide, Qt::transparent);
    {
        // The inner block ends the painter before the image is saved; a painter still active on
        // the image would hold it while it is being read.
        QPainter painter(&hat);
        smooth(painter);
        paint_mortarboard(painter, QRectF(0, 0, kMortarboardSide, kMortarboardSide));
    }
    sink.save("academy_images/mortarboard.png", hat);
}

}  // namespace quelvar::pictures
