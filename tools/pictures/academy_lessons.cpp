// The academy's lesson pictures, one scene per lesson telling what it teaches: a pack on a
// sunny first lap with the racing line drawn in, Magione's kerbed bends, a clean race at dusk
// between tyre walls, a race against a stopwatch through the forest, a wet Mugello, the night
// race in the headlights, a race into the unknown, no restart on the grid, and the bridge to
// the tournament.
#include <cmath>
#include <numbers>
#include <utility>

#include <QLinearGradient>
#include <QRadialGradient>

#include "families.h"
#include "lesson_scene.h"
#include "weather_marks.h"

namespace quelvar::pictures {
namespace {

// A circuit's bends as sideways shifts on the screen: `pixels` at the bottom edge become the
// half widths the circuit counts in.
double shift(double pixels, double distance, double near_half_width) { return pixels * distance / near_half_width; }

// The bend functions below divide by this same value through shift(), so a circuit with another
// near half width would need a bend function that uses that width too. As an example of the
// conversion, 33 pixels at distance 10 become 33 * 10 / 330 = 1 half width.
constexpr double kWide = 330;  // the near half width of most circuits

const QColor kAsphalt("#55585e");
const QColor kLine("#f4f4f4");

// Answers a new value each time, so a scene can change a colour in its own copy, as the stopwatch
// and restart scenes do with the sky, and leave the others as they are.
Landscape day_land() {
    return {
        QColor("#2a78d2"), QColor("#a7d3f5"), QColor("#4f8a55"), QColor("#7fbf5a"), QColor("#3f8a34"), kAsphalt, kLine};
}

// A board on two legs standing beside the circuit, `width` by `height` pixels, its foot at `foot`.
QRectF roadside_board(QPainter& painter, QPointF foot, double width, double height, double lift, const QColor& face) {
    // The foot is the middle of the ground line and the board floats `lift` above it. The shield
    // sign, 130 by 104 with a lift of 70 at (985, 392), gets a board from 920 to 1050 across and
    // 218 to 322 down. That rectangle, without the legs, is what the caller gets to draw on.
    const QRectF board(foot.x() - width / 2, foot.y() - lift - height, width, height);
    for (const double x : {board.left() + width * 0.2, board.right() - width * 0.2}) {
        QPainterPath leg;
        leg.moveTo(x, foot.y());
        leg.lineTo(x, board.bottom());
        // Line widths follow the board's width but have a floor, so a small far-off board keeps
        // visible legs: below a width of 40 they stay 2 thick.
        stroke(painter, leg, QColor("#8b9097"), std::max(2.0, width * 0.05));
    }
    QPainterPath panel;
    panel.addRoundedRect(board, width * 0.06, width * 0.06);
    painter.fillPath(panel, face);
    stroke(painter, panel, QColor("#2b2d31"), std::max(1.5, width * 0.025));
    return board;
}

// The posts of a gantry over the circuit at `distance`, `height` half widths tall, standing at
// `side` either side of the middle; answers their feet, the left one first.
std::pair<QPointF, QPointF> paint_gantry_posts(QPainter& painter, const Circuit& circuit, double distance, double side,
                                               double height, const QColor& colour, double width) {
    // Height and thickness are multiplied by the scale at this distance, so a gantry further away
    // is smaller in every measure. Both feet are taken at one distance, and the callers rely on
    // that when they hang a whole beam or board from the left foot's height.
    const double s = circuit_scale(circuit, distance);
    const QPointF left = circuit_point(circuit, distance, -side), right = circuit_point(circuit, distance, side);
    for (const QPointF& foot : {left, right}) {
        QPainterPath post;
        post.moveTo(foot);
        post.lineTo(foot - QPointF(0, s * height));
        stroke(painter, post, colour, s * width);
    }
    return {left, right};
}

// ---------------------------------------------------------------- 1: first laps

double gentle_right(double d) { return shift(130 * (1 - std::exp(-(d - 1) / 4)), d, kWide); }

// Painted from back to front, as all the scenes are in the main: sky, ground, circuit, the marks
// on it, and then the cars.
void paint_first_laps(QPainter& painter) {
    const Landscape land = day_land();
    paint_sky(painter, land, kLessonFrame);
    paint_rayed_sun(painter, {900, 86}, 34, QColor("#ffe066"));
    paint_cloud(painter, 250, 130, 260, QColor("#ffffff"), QColor("#d6e3ef"));
    paint_cloud(painter, 640, 92, 190, QColor("#ffffff"), QColor("#d9e6f2"));
    paint_ground(painter, land, kLessonFrame);
    // The bend is 0 at distance 1, where the exponential is 1, so the circuit starts unshifted at
    // the near edge. From there it eases to the right towards 130 pixels; at distance 5 it has
    // reached about 82.
    const Circuit circuit{540, kWide, gentle_right};
    paint_circuit(painter, circuit, kAsphalt, kLine);
    // The line to learn: from the outside across to the apex of the bend ahead.
    paint_racing_line(painter, circuit, -0.6, 0.55, QColor(255, 210, 63, 230));
    // At 1.3 the line is nearer than the closest car at 2.5, so the whole pack has already crossed
    // it.
    paint_chequered_line(painter, circuit, 1.3);
    // Cars go from the furthest to the nearest, 7.2 down to 2.5, so that a nearer car covers the
    // one ahead of it.
    paint_car_from_behind(painter, circuit, 7.2, 0.35, QColor("#3fa9f5"));
    paint_car_from_behind(painter, circuit, 5.6, -0.3, QColor("#f3f3f0"));
    paint_car_from_behind(painter, circuit, 4.4, 0.35, QColor("#f2c500"));
    paint_car_from_behind(painter, circuit, 3.4, -0.4, QColor("#1f4e9c"));
    paint_car_from_behind(painter, circuit, 2.5, 0.15, QColor("#c8102e"));
}

// ---------------------------------------------------------------- 2: a technical circuit

double esses(double d) { return shift(170 * std::sin(2.1 * std::log(d)) * (1 - std::exp(-(d - 1) / 1.2)), d, kWide); }

// A yellow board of black chevrons pointing the way a bend turns.
void paint_chevron_board(QPainter& painter, QPointF foot, double size, bool to_left) {
    // Size sets everything: the board is 1.6 times as wide as it is high and stands half its
    // height off the ground.
    const QRectF board = roadside_board(painter, foot, size * 1.6, size, size * 0.5, QColor("#f2c500"));
    for (int i = 0; i < 3; ++i) {
        const double x = board.left() + board.width() * (0.25 + 0.25 * i);
        // The sign turns the arrow round: the tip lies at x + dx, so a negative dx puts it left of
        // the two ends.
        const double dx = board.width() * 0.08 * (to_left ? -1 : 1);
        QPainterPath chevron;
        chevron.moveTo(x - dx, board.top() + board.height() * 0.2);
        chevron.lineTo(x + dx, board.center().y());
        chevron.lineTo(x - dx, board.bottom() - board.height() * 0.2);
        stroke(painter, chevron, QColor("#1d1e22"), size * 0.12);
    }
}

void paint_technical(QPainter& painter) {
    // Named colours for a hazier, warmer day than day_land() gives, with the same asphalt and edge
    // lines.
    Landscape land{
        QColor("#6f9bd6"), QColor("#f4dcc0"), QColor("#6f8a7a"), QColor("#8fae72"), QColor("#58834a"), kAsphalt, kLine};
    paint_sky(painter, land, kLessonFrame);
    paint_sun(painter, {170, 205}, 30, QColor("#ffeab0"), QColor("#ffd08a"), 100);
    paint_cloud(painter, 760, 110, 230, with_alpha(QColor("#fdf0e2"), 235), with_alpha(QColor("#d8c0b8"), 235));
    paint_ground(painter, land, kLessonFrame);
    // The veil comes after the ground and before the circuit, so it softens the distance but
    // leaves the road and its kerbs crisp.
    paint_veil(painter, QColor("#f9e2c8"), 0, 60, 0, kLessonFrame);
    // The bends follow the logarithm of the distance, so they are spaced by ratio: half a wave
    // passes each time the distance grows about 4.5 times. Evenly spaced ones would crowd together
    // at the horizon. The damping factor is 0 at distance 1, which brings the road in smoothly at
    // the near edge.
    const Circuit circuit{560, kWide, esses};
    paint_circuit(painter, circuit, kAsphalt, kLine);
    for (const double side : {-1.0, 1.0}) paint_kerbs(painter, circuit, side, 1.0, 30);
    // The far board stands to the right and points left, the near one stands to the left and
    // points right. Their sizes come from the scale at their own distance, so the near one turns
    // out larger.
    paint_chevron_board(painter, circuit_point(circuit, 3.2, 1.9), circuit_scale(circuit, 3.2) * 0.55, true);
    paint_chevron_board(painter, circuit_point(circuit, 1.6, -2.0), circuit_scale(circuit, 1.6) * 0.5, false);
    paint_car_from_behind(painter, circuit, 6.5, -0.3, QColor("#f3f3f0"));
    paint_car_from_behind(painter, circuit, 2.7, 0.25, QColor("#c8102e"));
}

// ---------------------------------------------------------------- 3: clean racing at dusk

double gentle_left(double d) { return shift(-150 * (1 - std::exp(-(d - 1) / 3)), d, kWide); }

// A stack of tyres, black with a white band, at `distance` beside the circuit.
void paint_tyre_stack(QPainter& painter, const Circuit& circuit, double distance, double side) {
    // The foot is the middle of the stack's lower edge. All measures are shares of the scale at
    // this distance, so the stack is 0.28 half widths wide and 0.24 high wherever it stands.
    const QPointF foot = circuit_point(circuit, distance, side);
    const double s = circuit_scale(circuit, distance);
    const QRectF stack(foot.x() - s * 0.14, foot.y() - s * 0.24, s * 0.28, s * 0.24);
    QPainterPath body;
    body.addRoundedRect(stack, s * 0.03, s * 0.03);
    painter.fillPath(body, QColor("#1b1c20"));
    // The white band starts 38 percent down the stack and is a fifth of its height.
    painter.fillRect(QRectF(stack.left(), stack.top() + stack.height() * 0.38, stack.width(), stack.height() * 0.2),
                     QColor("#eeeeee"));
}

// A green shield with a tick: the car brought home whole.
void paint_shield_sign(QPainter& painter, QPointF foot) {
    const QRectF board = roadside_board(painter, foot, 130, 104, 70, QColor("#f4f1ea"));
    // The shield and tick are set in fixed pixels from the board's middle, so they fit this board
    // of 130 by 104 and would not grow with a larger one.
    const QPointF c = board.center();
    QPainterPath shield;
    // The outline runs from the top centre down the right side to the point and back up the left,
    // with the sideways offsets mirrored, so it ends where it began and needs no closing line.
    shield.moveTo(c + QPointF(0, -40));
    shield.cubicTo(c + QPointF(18, -30), c + QPointF(30, -32), c + QPointF(34, -34));
    shield.cubicTo(c + QPointF(36, 6), c + QPointF(20, 30), c + QPointF(0, 42));
    shield.cubicTo(c + QPointF(-20, 30), c + QPointF(-36, 6), c + QPointF(-34, -34));
    shield.cubicTo(c + QPointF(-30, -32), c + QPointF(-18, -30), c + QPointF(0, -40));
    painter.fillPath(shield, QColor("#2f9e5a"));
    stroke(painter, polyline({c + QPointF(-14, 0), c + QPointF(-3, 12), c + QPointF(16, -12)}, false),
           QColor("#ffffff"), 8);
}

void paint_clean_racing(QPainter& painter) {
    const Landscape land{QColor("#37407a"), QColor("#f39a55"), QColor("#4a3350"), QColor("#6b5a3a"),
                         QColor("#3c3a26"), QColor("#3f3b40"), QColor("#e8d9c8")};
    paint_sky(painter, land, kLessonFrame);
    paint_dusk_band(painter, 60, kLessonFrame);
    // The centre is 16 above the horizon and the disc 40 in radius, so it dips below the horizon;
    // the ground painted afterwards can cover that part and make it a setting sun.
    paint_sun(painter, {300, kLessonHorizon - 16}, 40, QColor("#ffb347"), QColor("#ff8a3d"), 130);
    paint_cloud(painter, 760, 96, 240, with_alpha(QColor("#f2a0a0"), 200), with_alpha(QColor("#7a4a78"), 220));
    paint_ground(painter, land, kLessonFrame);
    const Circuit circuit{600, kWide, gentle_left};
    paint_circuit(painter, circuit, land.road, land.road_edge);
    // Tyres stacked shoulder to shoulder make a wall on either side.
    for (double d = 14; d >= 1.1; d -= d > 4 ? 0.5 : 0.2) {
        // The loop runs from far to near so that each stack overlaps the one behind it. Steps are
        // 0.5 while the distance is above 4 and 0.2 from there on, because the same gap looks
        // wider the nearer it is and the wall would fall apart into single stacks.
        paint_tyre_stack(painter, circuit, d, 1.45);
        paint_tyre_stack(painter, circuit, d, -1.45);
    }
    paint_car_from_behind(painter, circuit, 4.4, 0.45, QColor("#f07d00"));
    paint_car_from_behind(painter, circuit, 2.1, -0.4, QColor("#f3f3f0"));
    paint_shield_sign(painter, {985, 392});
}

// ---------------------------------------------------------------- 4: against the clock

double nearly_straight(double d) { return shift(-60 * (1 - std::exp(-(d - 1) / 5)), d, kWide); }

// Every measure is a share of the radius, so the watch keeps its shape at any size. Crown and
// buttons are painted before the case, which covers their lower ends.
void paint_stopwatch(QPainter& painter, QPointF centre, double radius) {
    const QColor rim("#2b2d31");
    painter.fillRect(QRectF(centre.x() - radius * 0.12, centre.y() - radius * 1.28, radius * 0.24, radius * 0.3), rim);
    painter.fillRect(QRectF(centre.x() - radius * 0.26, centre.y() - radius * 1.36, radius * 0.52, radius * 0.14), rim);
    // The side button is drawn as if it stood at the top and then turned 40 degrees clockwise
    // about the middle, which puts it between one and two o'clock.
    painter.save();
    painter.translate(centre);
    painter.rotate(40);
    painter.fillRect(QRectF(-radius * 0.09, -radius * 1.2, radius * 0.18, radius * 0.24), rim);
    painter.restore();
    // A full dark disc with the face at 86 percent laid on it: what stays uncovered is the rim.
    painter.fillPath(circle_path(centre, radius), rim);
    QRadialGradient face(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.2);
    face.setColorAt(0, QColor("#ffffff"));
    face.setColorAt(1, QColor("#dfe3e8"));
    painter.fillPath(circle_path(centre, radius * 0.86), face);
    // The time run so far, as a wedge behind the hand.
    QPainterPath run;
    // Starts at the centre, so the arc that follows makes a wedge. Qt counts arc angles
    // anticlockwise from three o'clock: 90 is the top, and the sweep of -230 goes clockwise from
    // there, ending between six and nine o'clock.
    run.moveTo(centre);
    run.arcTo(QRectF(centre.x() - radius * 0.78, centre.y() - radius * 0.78, radius * 1.56, radius * 1.56), 90, -230);
    run.closeSubpath();
    painter.fillPath(run, QColor(232, 85, 78, 70));
    for (int tick = 0; tick < 12; ++tick) {
        // Twelve ticks 30 degrees apart, counted clockwise from the top. The sine goes to x and
        // the minus cosine to y because y grows downwards: tick 3 gives (1, 0), three o'clock.
        const double angle = tick * std::numbers::pi / 6;
        const QPointF dir(std::sin(angle), -std::cos(angle));
        QPainterPath mark;
        // Every third tick begins further in and is thicker, which marks the quarters.
        mark.moveTo(centre + dir * (radius * (tick % 3 == 0 ? 0.62 : 0.7)));
        mark.lineTo(centre + dir * (radius * 0.8));
        stroke(painter, mark, rim, radius * (tick % 3 == 0 ? 0.07 : 0.04));
    }
    // The same 230 degrees as the wedge, so hand and wedge end together; a change to one needs the
    // other changed as well. The negative angle is turned positive again in the line below, which
    // gives a direction of about (-0.77, 0.64), to the left and down.
    const double hand = -230.0 / 180 * std::numbers::pi;
    QPainterPath needle;
    needle.moveTo(centre);
    needle.lineTo(centre + QPointF(std::sin(-hand), -std::cos(-hand)) * (radius * 0.74));
    stroke(painter, needle, QColor("#e8554e"), radius * 0.06);
    // The hub comes last and hides where the hand and the wedge meet.
    painter.fillPath(circle_path(centre, radius * 0.08), QColor("#e8554e"));
}

void paint_against_the_clock(QPainter& painter) {
    Landscape land = day_land();
    land.sky_top = QColor("#3b7fcc");
    paint_sky(painter, land, kLessonFrame);
    paint_cloud(painter, 720, 110, 240, QColor("#ffffff"), QColor("#d3dfea"));
    paint_cloud(painter, 980, 150, 160, QColor("#ffffff"), QColor("#d3dfea"));
    paint_ground(painter, land, kLessonFrame);
    paint_tree_line(painter, 0, kLessonWidth, QColor("#2f5a34"), 0xf0e57u);
    const Circuit circuit{560, kWide, nearly_straight};
    paint_circuit(painter, circuit, kAsphalt, kLine);
    // Kerbs on the left side alone, from the near edge out to 3.5.
    paint_kerbs(painter, circuit, -1, 1.0, 3.5);
    // The air streaming past at full speed, in lines from the point the circuit runs to.
    const QPointF vanish(circuit.vanish_x - 60, kLessonHorizon);
    // The streaks start from a point 60 left of the vanishing point because nearly_straight shifts
    // the far end of the circuit by up to 60 pixels that way. A different bend would call for a
    // different offset.
    for (int i = 0; i < 10; ++i) {
        // Five streaks fan out on each side: the first at 160 to 176 degrees, to the left, the
        // others at 20 down to 4, to the right. Their sines are positive and y grows downwards, so
        // they all run slightly below the horizon.
        const double angle = (i < 5 ? 160 + i * 4.0 : 20 - (i - 5) * 4.0) * std::numbers::pi / 180;
        const QPointF dir(std::cos(angle), std::sin(angle));
        QPainterPath streak;
        // Starting 190 to 270 away from the point leaves the middle of the picture free, and the
        // remainder by 3 staggers the streaks so that they don't begin on one curve.
        streak.moveTo(vanish + dir * (190 + (i % 3) * 40));
        streak.lineTo(vanish + dir * (300 + (i % 3) * 50));
        stroke(painter, streak, QColor(255, 255, 255, 140), 3);
    }
    paint_car_from_behind(painter, circuit, 1.9, 0.05, QColor("#c8102e"));
    paint_stopwatch(painter, {210, 150}, 86);
}

// ---------------------------------------------------------------- 5: rain at Mugello

double long_right(double d) { return shift(170 * (1 - std::exp(-(d - 1) / 3)), d, kWide); }

// Spray thrown up behind a car's wheels on a wet circuit.
void paint_spray(QPainter& painter, const Circuit& circuit, double distance, double side) {
    const QPointF base = circuit_point(circuit, distance, side);
    const double s = circuit_scale(circuit, distance);
    // Seeded from the distance, 6000 for a car at 6, so cars at different distances get different
    // spray. Two cars at exactly the same distance would share a pattern.
    Scatter scatter(static_cast<std::uint32_t>(distance * 1000));
    for (int i = 0; i < 14; ++i) {
        // The puffs spread up to 0.42 half widths to either side of the car's middle and between
        // 0.02 and 0.5 above the ground; the minus lifts them, since y grows downwards.
        const QPointF at = base + QPointF(scatter.uniform(-0.42, 0.42) * s, -scatter.uniform(0.02, 0.5) * s);
        const double r = scatter.uniform(0.08, 0.2) * s;
        // Each puff fades to its own colour at no opacity, so overlapping ones build up a soft
        // cloud with no rims.
        QRadialGradient puff(at, r);
        puff.setColorAt(0, QColor(225, 232, 240, 120));
        puff.setColorAt(1, QColor(225, 232, 240, 0));
        painter.fillPath(circle_path(at, r), puff);
    }
}

void paint_rain_race(QPainter& painter) {
    const Landscape land{QColor("#4c5864"),
                         QColor("#8a949d"),
                         mix(QColor("#4f6a55"), QColor("#8a949d"), 0.25),
                         QColor("#6d8f5a"),
                         QColor("#3d6634"),
                         QColor("#3a3d44"),
                         kLine};
    paint_sky(painter, land, kLessonFrame);
    paint_ground(painter, land, kLessonFrame);
    const Circuit circuit{520, kWide, long_right};
    paint_circuit(painter, circuit, land.road, land.road_edge);
    // The grey sky mirrored in the water on the circuit.
    QLinearGradient shine(0, kLessonHorizon, 0, kLessonHeight);
    // Strongest at the horizon and almost gone at the near edge, as a flat wet surface mirrors
    // most at a shallow angle.
    shine.setColorAt(0, QColor(255, 255, 255, 80));
    shine.setColorAt(1, QColor(255, 255, 255, 10));
    painter.fillPath(circuit_strip(circuit, -0.3, 0.05, 0.9, 60), shine);
    paint_kerbs(painter, circuit, 1, 1.0, 6);
    // Laid over the road and kerbs and under the cars, so the distance greys out while the cars
    // keep their colours.
    paint_veil(painter, QColor("#c9d0d6"), 0, 70, 10, kLessonFrame);
    paint_car_from_behind(painter, circuit, 6, 0.3, QColor("#f2c500"), true);
    // The spray has to follow its own car, to hang over its back, and come before the next nearer
    // car, which would otherwise be misted by it. The distance and side must be the same as the
    // car's.
    paint_spray(painter, circuit, 6, 0.3);
    paint_car_from_behind(painter, circuit, 2.3, -0.2, QColor("#1d6b3a"), true);
    paint_spray(painter, circuit, 2.3, -0.2);
    // The rain goes over the cars and the circuit but comes before the clouds, so that its
    // straight upper edge at 90 disappears behind them.
    paint_fall(painter, QRectF(0, 90, kLessonWidth, kLessonHeight - 90), {260, 30, 2.4, 9, QColor(220, 230, 244, 220)},
               0x3a11u);
    // A deck of cloud with no gap in it.
    painter.fillRect(QRectF(0, 0, kLessonWidth, 40), QColor("#8d959e"));
    paint_cloud(painter, 150, 104, 420, QColor("#aab1b8"), QColor("#6b747c"));
    paint_cloud(painter, 560, 96, 460, QColor("#b2b9c0"), QColor("#737c85"));
    paint_cloud(painter, 960, 108, 420, QColor("#aab1b8"), QColor("#6b747c"));
}

// ---------------------------------------------------------------- 6: the night race

// The pool of light a car's headlamps throw on the circuit ahead of it.
void paint_headlight_pool(QPainter& painter, const Circuit& circuit, double distance, double side, double reach) {
    // The beam is a shape on the road, given in circuit coordinates so that it follows the bend.
    // For the car at 1.9 with side 0.1 and reach 4 it goes from -0.45 to 0.65 at distance 2.25 and
    // widens to -1.0 to 1.2 at 5.9.
    QPainterPath pool;
    // From the car's nose, spreading over the whole width of the circuit.
    pool.moveTo(circuit_point(circuit, distance + 0.35, side - 0.55));
    pool.lineTo(circuit_point(circuit, distance + reach, side - 1.1));
    pool.lineTo(circuit_point(circuit, distance + reach, side + 1.1));
    pool.lineTo(circuit_point(circuit, distance + 0.35, side + 0.55));
    pool.closeSubpath();
    // The gradient runs between the screen points of the car and the far end, so the light fades
    // along the beam even where the circuit bends.
    const QPointF near = circuit_point(circuit, distance, side), far = circuit_point(circuit, distance + reach, side);
    QLinearGradient fade(near, far);
    fade.setColorAt(0, QColor(255, 240, 190, 0));
    // The light rises to its full strength a quarter of the way along the line and dies out at the
    // far end, so the pool has no hard edge there.
    fade.setColorAt(0.25, QColor(255, 240, 190, 190));
    fade.setColorAt(1, QColor(255, 240, 190, 0));
    painter.fillPath(pool, fade);
}

void paint_night_race(QPainter& painter) {
    const Landscape land{QColor("#070b24"), QColor("#253262"), QColor("#111a33"), QColor("#1c2a30"),
                         QColor("#0e171c"), QColor("#1a1c22"), QColor("#9aa1b4")};
    paint_sky(painter, land, kLessonFrame);
    // The field of stars stops 50 above the horizon, clear of the hills.
    paint_stars(painter, QRectF(0, 0, kLessonWidth, kLessonHorizon - 50), 150, 0x5eed06u);
    paint_crescent_moon(painter, {880, 86}, 32, QColor("#f4efd8"), land.sky_top);
    paint_ground(painter, land, kLessonFrame);
    paint_tree_line(painter, 0, kLessonWidth, QColor("#0b1418"), 0x71u);
    const Circuit circuit{500, kWide, gentle_right};
    paint_circuit(painter, circuit, land.road, land.road_edge);
    // All pools are painted before the first car. The nearest beam reaches 5.9 and the middle one
    // 10, past the cars at 5 and 9, and would wash over their bodies if each pool were painted
    // together with its own car.
    paint_headlight_pool(painter, circuit, 9, 0.3, 6);
    paint_headlight_pool(painter, circuit, 5, -0.3, 5);
    paint_headlight_pool(painter, circuit, 1.9, 0.1, 4);
    paint_car_from_behind(painter, circuit, 9, 0.3, QColor("#3a3f48"), true);
    paint_car_from_behind(painter, circuit, 5, -0.3, QColor("#3a3f48"), true);
    paint_car_from_behind(painter, circuit, 1.9, 0.1, QColor("#1f4e9c"), true);
}

// ---------------------------------------------------------------- 7: the unknown

double into_the_mist(double d) { return shift(90 * std::sin(1.4 * std::log(d)), d, kWide); }

void paint_question_mark(QPainter& painter, QPointF centre, double size, const QColor& colour) {
    QPainterPath hook;
    // Points are given as shares of the size around the centre. The hook climbs from the left over
    // the top, comes back to the middle and ends 0.18 below the centre; the dot at 0.4 leaves a
    // gap under it.
    hook.moveTo(centre + QPointF(-0.28, -0.22) * size);
    hook.cubicTo(centre + QPointF(-0.28, -0.52) * size, centre + QPointF(0.3, -0.56) * size,
                 centre + QPointF(0.3, -0.22) * size);
    hook.cubicTo(centre + QPointF(0.3, 0.0) * size, centre + QPointF(0.0, 0.0) * size,
                 centre + QPointF(0.0, 0.18) * size);
    stroke(painter, hook, colour, size * 0.14);
    painter.fillPath(circle_path(centre + QPointF(0, 0.4) * size, size * 0.09), colour);
}

void paint_the_unknown(QPainter& painter) {
    const Landscape land{QColor("#7d8893"),
                         QColor("#c3c9cf"),
                         mix(QColor("#4f6a55"), QColor("#c3c9cf"), 0.3),
                         QColor("#7b9468"),
                         QColor("#48693f"),
                         kAsphalt,
                         kLine};
    paint_sky(painter, land, kLessonFrame);
    paint_ground(painter, land, kLessonFrame);
    // The wave again follows the logarithm of the distance, here with wider bends: half a wave for
    // about a ninefold distance. The logarithm of 1 is 0, so the circuit starts unshifted without
    // any damping.
    const Circuit circuit{560, kWide, into_the_mist};
    paint_circuit(painter, circuit, kAsphalt, kLine);
    paint_veil(painter, QColor("#dfe3e7"), 40, 220, 20, kLessonFrame);
    // The bands are drawn for a narrower picture: lay three across this one.
    for (int third = 0; third < 3; ++third) {
        // Each shift of 380 counts from the picture's own origin because restore undoes the one
        // before; otherwise the third would land at 1140 and not at 760. The last argument of the
        // bands differs per third as well.
        painter.save();
        painter.translate(third * 380, 0);
        paint_fog_bands(painter, kLessonHorizon - 60, kLessonHorizon + 40, 4, QColor("#eef0f2"), 200,
                        0x9u + static_cast<std::uint32_t>(third));
        painter.restore();
    }
    // Painted after the fog, in a grey close to it, so the car looks faint but isn't streaked by
    // the bands.
    paint_car_from_behind(painter, circuit, 4.8, 0.3, QColor("#8a9098"));
    // A gantry over the circuit whose board says only that nobody knows what comes.
    const double d = 2.6, s = circuit_scale(circuit, d);
    const auto [left, right] = paint_gantry_posts(painter, circuit, d, 1.25, 1.5, QColor("#5c6168"), 0.06);
    // The board hangs from 1.6 down to 0.98 half widths above the road. The posts are 1.5 tall, so
    // their tops end behind it and don't stick out.
    const QRectF board(left.x(), left.y() - s * 1.6, right.x() - left.x(), s * 0.62);
    QPainterPath panel;
    panel.addRoundedRect(board, s * 0.05, s * 0.05);
    painter.fillPath(panel, QColor("#233a63"));
    stroke(painter, panel, QColor("#f4f4f4"), s * 0.02);
    // The places are shares of the board's width. Comparing with 0.5 is exact here because the
    // value comes straight from the list and no arithmetic has touched it.
    for (const double x : {0.2, 0.5, 0.8})
        paint_question_mark(painter, {board.left() + board.width() * x, board.center().y() + s * 0.04}, s * 0.5,
                            x == 0.5 ? QColor("#f5a623") : QColor("#f4f4f4"));
    // At 1.7 the car is nearer than the gantry at 2.6 and so is painted after it.
    paint_car_from_behind(painter, circuit, 1.7, -0.15, QColor("#0f8b8d"));
}

// ---------------------------------------------------------------- 8: no second chances

void paint_start_lights(QPainter& painter, const Circuit& circuit, double d) {
    const double s = circuit_scale(circuit, d);
    const auto [left, right] = paint_gantry_posts(painter, circuit, d, 1.15, 1.3, QColor("#4a4f57"), 0.07);
    // The beam lies from 1.38 to 1.26 half widths above the feet and the posts are 1.3 tall, so
    // they end inside it.
    const QRectF beam(left.x(), left.y() - s * 1.38, right.x() - left.x(), s * 0.12);
    painter.fillRect(beam, QColor("#3a3d44"));
    for (int i = 0; i < 5; ++i) {
        // Five pods centred on the beam, 0.32 apart and 0.24 wide, which leaves gaps of 0.08; i -
        // 2 puts the third one in the middle.
        const double x = beam.center().x() + (i - 2) * s * 0.32;
        const QRectF pod(x - s * 0.12, beam.bottom(), s * 0.24, s * 0.36);
        QPainterPath body;
        body.addRoundedRect(pod, s * 0.04, s * 0.04);
        painter.fillPath(body, QColor("#1d1e22"));
        const QPointF lamp(x, pod.top() + pod.height() * 0.5);
        // The glow is wider than the pod and so spills over its edges; the small lamp goes on top
        // and stays sharp.
        QRadialGradient glow(lamp, s * 0.22);
        glow.setColorAt(0, QColor(255, 60, 50, 160));
        glow.setColorAt(1, QColor(255, 60, 50, 0));
        painter.fillPath(circle_path(lamp, s * 0.22), glow);
        painter.fillPath(circle_path(lamp, s * 0.08), QColor("#ff4a3d"));
    }
}

// The restart arrow, struck through: a restart no longer resets the clock.
void paint_no_restart_sign(QPainter& painter, QPointF foot) {
    const QRectF board = roadside_board(painter, foot, 120, 120, 60, QColor("#f4f1ea"));
    const QPointF c = board.center();
    const double r = 34;
    QPainterPath arc;
    // Puts the start of the path on the arc itself. Without it arcTo would first draw a straight
    // line from the path's origin to the arc.
    arc.arcMoveTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 120);
    // From 120 degrees anticlockwise over 280 to 40, which leaves a gap of 80 degrees at the top.
    // The end of the arc, up and to the right of the middle, carries the arrowhead.
    arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 120, 280);
    stroke(painter, arc, QColor("#2b2d31"), 9);
    const QPointF tip = arc.currentPosition();
    painter.fillPath(polyline({tip + QPointF(-14, -6), tip + QPointF(10, -12), tip + QPointF(4, 12)}, true),
                     QColor("#2b2d31"));
    const QPainterPath ring = circle_path(c, 48);
    QPainterPath slash;
    // The ends lie 34 across and 34 down from the middle, about 48 away, so the slash meets the
    // ring of radius 48. The two numbers have to change together.
    slash.moveTo(c + QPointF(-34, -34));
    slash.lineTo(c + QPointF(34, 34));
    stroke(painter, ring, QColor("#d8342c"), 9);
    stroke(painter, slash, QColor("#d8342c"), 9);
}

void paint_no_second_chances(QPainter& painter) {
    Landscape land = day_land();
    land.sky_top = QColor("#3f86d0");
    land.sky_horizon = QColor("#b6d6ee");
    paint_sky(painter, land, kLessonFrame);
    paint_rayed_sun(painter, {170, 80}, 28, QColor("#ffe066"));
    paint_cloud(painter, 520, 110, 220, QColor("#ffffff"), QColor("#cfdbe6"));
    paint_cloud(painter, 860, 140, 180, QColor("#ffffff"), QColor("#d3dfea"));
    paint_ground(painter, land, kLessonFrame);
    const Circuit circuit{520, kWide, nearly_straight};
    paint_circuit(painter, circuit, kAsphalt, kLine);
    // The grid's slot marks, two by two.
    for (double d = 1.6; d < 8; d += 1.1) {
        // The rows start at 1.6 and follow every 1.1, up to 7.1. Each mark is 0.6 half widths wide
        // and 0.06 deep.
        for (const double side : {-0.5, 0.5}) {
            // The right-hand slot lies 0.55 behind the left one, half the row spacing, so the grid
            // is evenly staggered.
            const double at = d + (side > 0 ? 0.55 : 0);
            painter.fillPath(
                polyline({circuit_point(circuit, at, side - 0.3), circuit_point(circuit, at, side + 0.3),
                          circuit_point(circuit, at + 0.06, side + 0.3), circuit_point(circuit, at + 0.06, side - 0.3)},
                         true),
                kLine);
        }
    }
    // The cars stand at their marks: 4.4 right against the slot at 4.35, 3.85 left against 3.8,
    // and the last one 1.55 against 1.6. Moving the rows means moving the cars.
    paint_car_from_behind(painter, circuit, 4.4, 0.5, QColor("#f07d00"));
    paint_car_from_behind(painter, circuit, 3.85, -0.5, QColor("#5b2a86"));
    // The gantry at 3.0 stands between the cars at 3.85 and 1.55, and its place in the painting
    // order follows from that.
    paint_start_lights(painter, circuit, 3.0);
    paint_car_from_behind(painter, circuit, 1.55, -0.5, QColor("#c8102e"));
    paint_no_restart_sign(painter, {960, 420});
}

// ---------------------------------------------------------------- 9: the bridge to the tournament

void paint_trophy(QPainter& painter, QPointF foot, double height) {
    // All measures are shares of the height and are counted up from the foot, so the trophy stands
    // on the given point at any size.
    const double h = height;
    const QColor gold("#e3b43c"), light("#fff1a8"), dark("#8a6210");
    painter.fillRect(QRectF(foot.x() - h * 0.3, foot.y() - h * 0.16, h * 0.6, h * 0.16), QColor("#3a3d44"));
    painter.fillRect(QRectF(foot.x() - h * 0.06, foot.y() - h * 0.36, h * 0.12, h * 0.2), dark);
    QPainterPath cup;
    cup.moveTo(foot.x() - h * 0.3, foot.y() - h);
    cup.lineTo(foot.x() + h * 0.3, foot.y() - h);
    cup.cubicTo(foot.x() + h * 0.3, foot.y() - h * 0.5, foot.x() + h * 0.1, foot.y() - h * 0.4, foot.x(),
                foot.y() - h * 0.38);
    cup.cubicTo(foot.x() - h * 0.1, foot.y() - h * 0.4, foot.x() - h * 0.3, foot.y() - h * 0.5, foot.x() - h * 0.3,
                foot.y() - h);
    // The shine runs across the width of the cup, with its light streak about a third of the way
    // from the left.
    QLinearGradient shine(foot.x() - h * 0.3, 0, foot.x() + h * 0.3, 0);
    shine.setColorAt(0, dark);
    shine.setColorAt(0.35, light);
    shine.setColorAt(1, gold);
    // The handles come before the cup, which covers their inner ends.
    for (const double sign : {-1.0, 1.0}) {
        QPainterPath handle;
        handle.moveTo(foot.x() + sign * h * 0.28, foot.y() - h * 0.92);
        handle.cubicTo(foot.x() + sign * h * 0.52, foot.y() - h * 0.92, foot.x() + sign * h * 0.48, foot.y() - h * 0.6,
                       foot.x() + sign * h * 0.18, foot.y() - h * 0.52);
        stroke(painter, handle, gold, h * 0.05);
    }
    painter.fillPath(cup, shine);
    painter.fillPath(star_path({foot.x(), foot.y() - h * 0.72}, h * 0.1, h * 0.045), light);
}

void paint_tournament_bridge(QPainter& painter) {
    const Landscape land = day_land();
    paint_sky(painter, land, kLessonFrame);
    paint_rayed_sun(painter, {150, 80}, 30, QColor("#ffe066"));
    paint_cloud(painter, 520, 96, 220, QColor("#ffffff"), QColor("#d6e3ef"));
    QPainterPath hills;
    hills.moveTo(0, 260);
    hills.cubicTo(200, 220, 380, 270, 560, 244);
    hills.cubicTo(740, 222, 900, 262, kLessonWidth, 236);
    // Mixed 40 percent towards the sky at the horizon, which pushes the hills into the distance.
    painter.fillPath(closed_by(hills, {{kLessonWidth, 340}, {0, 340}}), mix(land.hills, land.sky_horizon, 0.4));

    // The river the bridge crosses, and its two banks.
    QLinearGradient water(0, 330, 0, kLessonHeight);
    water.setColorAt(0, QColor("#6fb3e0"));
    water.setColorAt(1, QColor("#245f9a"));
    painter.fillRect(QRectF(0, 330, kLessonWidth, kLessonHeight - 330), water);
    for (int i = 0; i < 9; ++i) {
        QPainterPath ripple;
        // Scatters the ripples with no random source: the remainder keeps x between 230 and 789,
        // and successive ripples land well apart, such as 230, 367 and 504. The banks are painted
        // afterwards and cover a ripple that runs into them.
        const double y = 360 + i * 12, x = 230 + (i * 137) % 560;
        ripple.moveTo(x, y);
        ripple.lineTo(x + 60, y);
        stroke(painter, ripple, QColor(255, 255, 255, 90), 3);
    }
    const QColor bank("#5f9e46");
    painter.fillPath(polyline({{0, 300}, {190, 300}, {150, kLessonHeight}, {0, kLessonHeight}}, true), bank);
    painter.fillPath(
        polyline({{830, 300}, {kLessonWidth, 300}, {kLessonWidth, kLessonHeight}, {870, kLessonHeight}}, true), bank);

    // An arch under the deck, with the struts that carry the deck on it.
    const QColor steel("#c9ccd1"), shade("#8b9097");
    QPainterPath arch;
    arch.moveTo(180, 420);
    // With the ends at 420 and both control points at 289 the curve peaks at about 322, just under
    // the deck, whose lower edge is at 318.
    arch.cubicTo(330, 289, 680, 289, 840, 420);
    for (int i = 1; i < 12; ++i) {
        const double t = i / 12.0;
        const QPointF on = arch.pointAtPercent(t);
        // Near the crown the arch almost touches the deck, so a strut there would be a mere stub;
        // those whose foot lies at 324 or higher are left out.
        if (on.y() > 324) {
            QPainterPath strut;
            strut.moveTo(on);
            strut.lineTo(on.x(), 312);
            stroke(painter, strut, shade, 6);
        }
    }
    // The arch is painted over the struts' feet and the deck over their tops, so neither end
    // shows.
    stroke(painter, arch, steel, 16);
    painter.fillRect(QRectF(150, 296, 720, 18), QColor("#5c5f66"));
    painter.fillRect(QRectF(150, 312, 720, 6), shade);
    // The railing's posts stand on the deck's top at 296 and reach the rail at 276, one every 28
    // from 160 to 860.
    for (double x = 160; x <= 860; x += 28) painter.fillRect(QRectF(x, 276, 3, 20), steel);
    painter.fillRect(QRectF(150, 274, 720, 4), steel);
    // Set on the deck's top at 296 and painted after the railing, so the car drives in front of
    // it.
    paint_car_from_side(painter, 470, 296, 150, QColor("#c8102e"));

    // Beyond the bridge the tournament waits: flags and the trophy on its podium.
    struct Flag {
        double x;
        double reach;  // the wind blows the right one back over the podium
        QColor colour;
    };
    for (const Flag& flag : {Flag{880, 44, QColor("#e8554e")}, Flag{1070, -44, QColor("#4fb0e8")}}) {
        QPainterPath pole;
        pole.moveTo(flag.x, 300);
        pole.lineTo(flag.x, 150);
        stroke(painter, pole, QColor("#d9dde2"), 4);
        // A positive reach blows the pennant to the right of its pole, a negative one to the left:
        // the second runs from 1070 back to 1026, above the podium, which ends at 1050.
        painter.fillPath(polyline({{flag.x, 152}, {flag.x + flag.reach, 166}, {flag.x, 180}}, true), flag.colour);
    }
    painter.fillRect(QRectF(930, 262, 120, 38), QColor("#f4f1ea"));
    painter.fillRect(QRectF(930, 262, 120, 6), QColor("#d8342c"));
    // The foot is the middle of the podium's top edge: 990 lies halfway between 930 and 1050. A
    // height of 96 takes the rim of the cup up to 166.
    paint_trophy(painter, {990, 262}, 96);
}

// Pairs each file with the function that paints it; draw_academy() saves them in this order. A new
// scene of this file needs an entry here to be written at all.
constexpr ScenePicture kLessons[] = {
    {"academy_images/academy_01.png", paint_first_laps},
    {"academy_images/academy_02.png", paint_technical},
    {"academy_images/academy_03.png", paint_clean_racing},
    {"academy_images/academy_04.png", paint_against_the_clock},
    {"academy_images/academy_05.png", paint_rain_race},
    {"academy_images/academy_06.png", paint_night_race},
    {"academy_images/academy_07.png", paint_the_unknown},
    {"academy_images/academy_08.png", paint_no_second_chances},
    {"academy_images/academy_09.png", paint_tournament_bridge},
};

}  // namespace

// The one function of this file that others can call. It saves the scenes of the table first and
// then hands the same sink on for the podium, the diplomas and the mortarboard.
void draw_academy(PictureSink& sink) {
    for (const ScenePicture& lesson : kLessons) save_lesson_picture(sink, lesson.file, lesson.paint);
    draw_graduation(sink);
}

}  // namespace quelvar::pictures
