// A car's skin preview: the car from the side on a studio floor, in a livery of its own. The
// body style follows what the id says of the car where it says anything (a single-seater, a
// small hatch, an open two-seater, a racing car), else the seed picks a saloon or a coupe;
// every length, height and colour is varied by the seed.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>

#include "demo_content.h"
#include "picture_kit.h"
#include "scenery.h"

namespace quelvar::pictures {
namespace {

// The y coordinate of the ground the car stands on. Picture y grows downwards, so heights are
// subtracted from it: a roof 78 high lies at y 94.
constexpr double kGround = 172;

// Hatch, Saloon and Coupe share the closed body and its glass. Roadster has an open body but goes
// through the same painting steps, and SingleSeater has a painting function of its own.
enum class Style { Hatch, Saloon, Coupe, Roadster, SingleSeater };

// Words in a car's id that say what kind of car it is, first match wins.
struct StyleHint {
    const char* word;
    Style style;
};
// The order matters, because the words are looked for anywhere in the id and the search stops at
// the first hit. An id holding both "500" and "roadster" becomes a hatch, since "500" stands
// earlier.
constexpr StyleHint kStyleHints[] = {
    {"312t", Style::SingleSeater},   {"lotus_49", Style::SingleSeater}, {"98t", Style::SingleSeater},
    {"tatuus", Style::SingleSeater}, {"formula", Style::SingleSeater},  {"500", Style::Hatch},
    {"595", Style::Hatch},           {"giulietta", Style::Hatch},       {"roadster", Style::Roadster},
    {"z4", Style::Roadster},         {"elise", Style::Roadster},        {"2_eleven", Style::Roadster},
    {"xbow", Style::Roadster},       {"cobra", Style::Roadster},        {"exos", Style::SingleSeater},
};
// Words that mark a racing version: a wing, a roundel and a stripe.
constexpr const char* kRacingWords[] = {"gt2", "gt3",  "gt4",   "gte",     "gtc",  "dtm",          "racing",
                                        "cup", "p4-5", "xxevo", "zonda_r", "_gra", "assetto_corse"};

// The seed picks colours by position, so adding, removing or moving an entry repaints cars. The
// table must hold at least two different colours, or the accent loop in plan_car never ends.
const std::array<QColor, 14> kPaints = {
    QColor("#c8102e"), QColor("#1f4e9c"), QColor("#f2c500"), QColor("#f3f3f0"), QColor("#1c1d21"),
    QColor("#a9adb3"), QColor("#1d6b3a"), QColor("#f07d00"), QColor("#0f8b8d"), QColor("#5b2a86"),
    QColor("#7a1020"), QColor("#3fa9f5"), QColor("#c9b27c"), QColor("#4a4f57"),
};
const std::array<QColor, 4> kRims = {QColor("#c9ccd1"), QColor("#2a2b2f"), QColor("#b8963e"), QColor("#e8e8e8")};

// The plan of one car, complete before anything is painted. The defaults are the saloon's figures,
// and a style that leaves a field alone inherits them: the single-seater, for one, takes its
// screen_base from here. Lengths and heights are in picture units, positions along the car are
// parts of its length with 0 at the tail and 1 at the nose.
struct Car {
    Style style = Style::Saloon;
    bool racing = false;
    bool faces_left = false;
    double length = 270;
    double sill = 13;  // heights above the ground
    double belt = 46;  // the shoulder line
    double roof = 78;
    double nose = 38;
    double tail = 46;
    double screen_base = 0.66;  // along the car from its tail, as parts of its length
    double roof_front = 0.54;
    double roof_rear = 0.30;
    double boot = 0.14;  // where the rear glass meets the tail
    double rear_axle = 0.18;
    double front_axle = 0.82;
    // The tyre's radius, and also the height of the hub above the ground, which is what makes the
    // tyre touch the floor.
    double wheel = 24;
    QColor paint;
    QColor accent;
    QColor rim;
};

// A plain, case-sensitive search that knows no word boundaries, so a short word also matches
// inside a longer one.
bool has_word(std::string_view id, std::string_view word) { return id.find(word) != std::string_view::npos; }

// Takes a number from `scatter` only when no hint matches. The draws that follow in plan_car
// therefore start one place earlier for a hinted car than for one whose style is left to the seed.
Style style_of(std::string_view id, Scatter& scatter) {
    for (const StyleHint& hint : kStyleHints) {
        if (has_word(id, hint.word)) return hint.style;
    }
    return scatter.uniform(0, 1) < 0.5 ? Style::Saloon : Style::Coupe;
}

// The figures of each style, then varied a little by the seed.
Car plan_car(std::string_view id) {
    // All of the car's variation comes from this one sequence, so the order and number of draws
    // below are part of the result: a new draw in the middle changes everything after it for the
    // same id.
    Scatter scatter(id_seed(id));
    Car car;
    car.style = style_of(id, scatter);
    for (const char* word : kRacingWords) car.racing = car.racing || has_word(id, word);
    car.faces_left = scatter.uniform(0, 1) < 0.5;
    // Sets the unvaried figures. They must come before the vary calls, which scale whatever stands
    // in the fields.
    switch (car.style) {
        case Style::Hatch:
            car.length = 228, car.sill = 14, car.belt = 50, car.roof = 88, car.nose = 40, car.tail = 54;
            car.screen_base = 0.70, car.roof_front = 0.54, car.roof_rear = 0.10, car.boot = 0.02, car.wheel = 22;
            car.rear_axle = 0.16, car.front_axle = 0.83;
            break;
        case Style::Saloon: break;
        case Style::Coupe:
            car.length = 284, car.sill = 11, car.belt = 42, car.roof = 68, car.nose = 30, car.tail = 44;
            car.screen_base = 0.62, car.roof_front = 0.50, car.roof_rear = 0.34, car.boot = 0.07, car.wheel = 25;
            car.rear_axle = 0.17, car.front_axle = 0.80;
            break;
        case Style::Roadster:
            car.length = 252, car.sill = 12, car.belt = 44, car.roof = 64, car.nose = 32, car.tail = 46;
            car.screen_base = 0.62, car.roof_front = 0.56, car.roof_rear = 0.30, car.boot = 0.12, car.wheel = 23;
            car.rear_axle = 0.17, car.front_axle = 0.82;
            break;
        case Style::SingleSeater:
            car.length = 286, car.sill = 12, car.belt = 34, car.roof = 58, car.nose = 20, car.tail = 40;
            car.wheel = 25, car.rear_axle = 0.16, car.front_axle = 0.84;
            break;
    }
    // Scales a figure by a factor between 1 - spread and 1 + spread: a saloon's length of 270 with
    // 0.05 ends between 256.5 and 283.5. The longest style, 286, stays near 300 at most and so
    // fits the 344 wide picture.
    const auto vary = [&](double& value, double spread) { value *= scatter.uniform(1 - spread, 1 + spread); };
    vary(car.length, 0.05);
    vary(car.belt, 0.05);
    vary(car.roof, 0.05);
    vary(car.nose, 0.08);
    vary(car.tail, 0.06);
    vary(car.wheel, 0.05);
    // Positions along the car are shifted, not scaled. The shifts are small enough to keep boot,
    // roof_rear, roof_front and screen_base in rising order for the closed styles; if they
    // crossed, the body's outline would fold over itself.
    car.screen_base += scatter.uniform(-0.02, 0.02);
    car.roof_rear += scatter.uniform(-0.03, 0.03);
    const auto pick = [&](const auto& colours) {
        // The cast cuts the fraction off, so 14 colours give 0 to 13. The clamp on the next line
        // covers a draw that lands exactly on the upper end, where 14 would be past the last
        // entry.
        const auto at = static_cast<std::size_t>(scatter.uniform(0, static_cast<double>(colours.size())));
        return colours[std::min(at, colours.size() - 1)];
    };
    car.paint = pick(kPaints);
    // Draws again until the accent differs from the paint, since a stripe in the body's own colour
    // would not show. The number of draws varies, which also moves the draw for the rim.
    do car.accent = pick(kPaints);
    while (car.accent == car.paint);
    car.rim = pick(kRims);
    return car;
}

// A closed shape through `corners` with each corner rounded: `round` of its two edges (at most
// a half) is given to the curve.
QPainterPath rounded_shape(const std::vector<QPointF>& corners, const std::vector<double>& round) {
    QPainterPath path;
    const std::size_t n = corners.size();
    // Runs one step past the last corner. Step 0 only moves to the point where corner 0's curve
    // ends, and step n comes back to corner 0 and rounds it. `corners` must not be empty, and
    // `round` needs an entry for each corner.
    for (std::size_t i = 0; i <= n; ++i) {
        const QPointF& at = corners[i % n];
        const QPointF& before = corners[(i + n - 1) % n];
        const QPointF& after = corners[(i + 1) % n];
        // With at most half an edge given to either end, the curves of two neighbouring corners
        // can meet in the middle of their edge but never overlap.
        const double r = std::clamp(round[i % n], 0.0, 0.5);
        const QPointF in = at + (before - at) * r;
        const QPointF out = at + (after - at) * r;
        if (i == 0) {
            path.moveTo(out);
            continue;
        }
        path.lineTo(in);
        // The corner itself is the control point, so the curve leaves and arrives along the two
        // edges and joins them without a kink.
        path.quadTo(at, out);
    }
    path.closeSubpath();
    return path;
}

// Points along the car from its tail (x 0) at a height above the ground.
QPointF at(const Car& car, double along, double height) { return {along * car.length, kGround - height}; }

// The outline climbs the tail, runs over boot, roof and screen to the nose, and returns along the
// sill. Terms such as 8 / l turn a fixed distance into a part of the length: on a car 270 long, 1
// - 8 / l is 0.970, which is 8 short of the front end. The ten roundings belong to the ten corners
// in order, so a corner added here needs its rounding too.
QPainterPath closed_body(const Car& car) {
    const double l = car.length;
    const std::vector<QPointF> corners = {
        at(car, 0.0, car.sill + 6),       at(car, 0.005, car.tail),          at(car, car.boot, car.tail + 3),
        at(car, car.roof_rear, car.roof), at(car, car.roof_front, car.roof), at(car, car.screen_base, car.belt + 4),
        at(car, 1 - 8 / l, car.nose),     at(car, 1.0, car.sill + 8),        at(car, 1 - 6 / l, car.sill),
        at(car, 6 / l, car.sill),
    };
    return rounded_shape(corners, {0.3, 0.35, 0.3, 0.35, 0.3, 0.25, 0.4, 0.35, 0.3, 0.3});
}

// Has no roof corners: the deck runs from the tail straight to just behind the foot of the
// windscreen, and paint_open_cockpit puts the screen and driver on top. Its seven roundings pair
// with the seven corners.
QPainterPath open_body(const Car& car) {
    const double l = car.length;
    const std::vector<QPointF> corners = {
        at(car, 0.0, car.sill + 6),   at(car, 0.005, car.tail),   at(car, car.screen_base - 0.05, car.belt),
        at(car, 1 - 8 / l, car.nose), at(car, 1.0, car.sill + 8), at(car, 1 - 6 / l, car.sill),
        at(car, 6 / l, car.sill),
    };
    return rounded_shape(corners, {0.3, 0.3, 0.25, 0.45, 0.35, 0.3, 0.3});
}

// The single-seater's narrow tub, tapering to its nose, with the engine cover behind the driver.
QPainterPath single_seater_body(const Car& car) {
    // The high point at 0.38 is the engine cover, and the drop to 0.46 makes room for the driver,
    // whom paint_single_seater seats at 0.50. Moving one means moving the other.
    const std::vector<QPointF> corners = {
        at(car, 0.04, car.sill + 4), at(car, 0.06, car.tail),     at(car, 0.38, car.roof - 4),
        at(car, 0.46, car.belt + 4), at(car, 0.60, car.belt + 2), at(car, 0.99, car.nose),
        at(car, 1.0, car.sill + 2),  at(car, 0.70, car.sill),     at(car, 0.10, car.sill),
    };
    return rounded_shape(corners, {0.3, 0.3, 0.4, 0.3, 0.4, 0.3, 0.4, 0.3, 0.3});
}

// The centre height is always car.wheel, whatever `radius` is, so a larger circle, as used for the
// wheel arch, stays concentric with the tyre.
QPainterPath wheel_circle(const Car& car, double axle, double radius) {
    return circle_path(at(car, axle, car.wheel), radius);
}

// Built from the back forwards: tyre, rim disc, a darker disc that leaves the rim as a ring from
// 0.50 to 0.66 of the radius, spokes, then the hub over the point where the spokes meet.
void paint_wheel(QPainter& painter, const Car& car, double axle) {
    const QPointF centre = at(car, axle, car.wheel);
    painter.fillPath(circle_path(centre, car.wheel), QColor("#18191c"));
    painter.fillPath(circle_path(centre, car.wheel * 0.66), car.rim);
    painter.fillPath(circle_path(centre, car.wheel * 0.50), darker_by(car.rim, 0.45));
    for (int spoke = 0; spoke < 5; ++spoke) {
        // The five spokes stand 72 degrees apart. Adding the axle's position, read as radians,
        // turns the two wheels differently: 0.18 and 0.82 are about 37 degrees apart, so they
        // don't look like copies.
        const double angle = spoke * 2 * std::numbers::pi / 5 + axle;
        // The spokes reach 0.60 of the radius, inside the rim's ring, so no dark gap shows at
        // their tips.
        const QPointF tip = centre + QPointF(std::cos(angle), std::sin(angle)) * (car.wheel * 0.60);
        stroke(painter, polyline({centre, tip}, false), car.rim, car.wheel * 0.16);
    }
    painter.fillPath(circle_path(centre, car.wheel * 0.14), lighter_by(car.rim, 0.3));
}

// The paint with its light from above: bright on the shoulders, dark down by the sills.
QLinearGradient body_shading(const Car& car, const QColor& paint) {
    // The gradient spans roof to sill in the car's own coordinates. The short step from 0.45 to
    // 0.55 forms the shoulder: with the saloon's unvaried 78 and 13 it falls between heights of
    // about 49 and 42, around the belt at 46.
    QLinearGradient shade(0, kGround - car.roof, 0, kGround - car.sill);
    shade.setColorAt(0, lighter_by(paint, 0.35));
    shade.setColorAt(0.45, lighter_by(paint, 0.08));
    shade.setColorAt(0.55, paint);
    shade.setColorAt(1, darker_by(paint, 0.35));
    return shade;
}

// `body` should be the shape that was filled, with any wheel arches already cut out, because the
// stripe is clipped to it and would otherwise run across the arches.
void paint_livery(QPainter& painter, const Car& car, const QPainterPath& body) {
    // A stripe along the side, low on a racing car and on the shoulder of a road car.
    const double low = car.racing ? car.sill + 9 : car.belt - 9;
    // `low` is the height of the band's lower edge. The rectangle spans the whole car and is cut
    // down to the body, so the stripe follows the outline at nose and tail.
    QPainterPath band;
    band.addRect(QRectF(0, kGround - low - 6, car.length, 6));
    painter.fillPath(body.intersected(band), car.accent);
    if (!car.racing) return;
    // A roundel on the door, blank: no number pretends to be anyone's.
    const QPointF door = at(car, 0.5, (car.belt + car.sill) / 2 + 2);
    // Painted after the stripe, so that the disc covers it where the two overlap.
    painter.fillPath(circle_path(door, 12), QColor("#fafafa"));
    stroke(painter, circle_path(door, 12), car.accent, 2.5);
}

void paint_glass(QPainter& painter, const Car& car) {
    const double l = car.length;
    // The corners follow the body's roofline, drawn in by a few units so that a frame of paint
    // remains around the glass. Changes to the roof corners in closed_body need the same change
    // here.
    const std::vector<QPointF> corners = {
        at(car, car.boot + 10 / l, car.tail + 4),      at(car, car.roof_rear + 4 / l, car.roof - 5),
        at(car, car.roof_front - 2 / l, car.roof - 5), at(car, car.screen_base - 9 / l, car.belt + 5),
        at(car, car.boot + 14 / l, car.belt + 5),
    };
    const QPainterPath glass = rounded_shape(corners, {0.2, 0.25, 0.25, 0.2, 0.2});
    QLinearGradient tint(0, kGround - car.roof, 0, kGround - car.belt);
    tint.setColorAt(0, QColor("#5d6b7a"));
    tint.setColorAt(1, QColor("#1e252d"));
    painter.fillPath(glass, tint);
    // The pillar between the side windows, in the body's colour.
    const double pillar = (car.roof_rear + car.roof_front) / 2 - 0.02;
    QPainterPath post;
    // The post is taller than the window and is cut to the glass below, so its ends follow the
    // window's edges. For an unvaried saloon it starts at 0.40 of the length, x 108.
    post.addRect(QRectF(pillar * l, kGround - car.roof, 6, car.roof - car.belt));
    painter.fillPath(glass.intersected(post), darker_by(car.paint, 0.15));
}

// Serves the roadster and the single-seater; `seat` is the driver's place along the car. It draws
// over the body, so the body must be filled first.
void paint_open_cockpit(QPainter& painter, const Car& car, double seat) {
    // The windscreen frame, the driver's helmet and the roll hoop behind it.
    const QPointF screen_foot = at(car, car.screen_base - 0.03, car.belt);
    // The top lies further back than the foot, which gives the screen its backward rake.
    const QPointF screen_top = at(car, car.screen_base - 0.09, car.roof);
    stroke(painter, polyline({screen_foot, screen_top}, false), QColor(190, 210, 225, 200), 4);
    // The radius equals the height above the belt, 10, so the helmet just rests on the belt line.
    const QPointF helmet = at(car, seat, car.belt + 10);
    painter.fillPath(circle_path(helmet, 10), car.accent);
    painter.fillPath(QPainterPath(circle_path(helmet, 10)).intersected([&] {
        QPainterPath visor;
        // The visor starts right of the centre, which is the nose side, and is cut to the helmet's
        // circle. The mirroring in draw_car_preview turns it along with the car.
        visor.addRect(QRectF(helmet.x() + 1, helmet.y() - 4, 12, 5));
        return visor;
    }()),
                     QColor("#202428"));
    stroke(painter, polyline({at(car, seat - 0.06, car.belt), at(car, seat - 0.07, car.belt + 18)}, false),
           QColor("#2c2d31"), 4);
}

// `height` is where the post ends, measured from the ground. The post starts 2 below the top of
// the tail so that no gap opens between it and the body, and the plate overlaps its upper end.
void paint_wing(QPainter& painter, const Car& car, double height) {
    const QPointF foot = at(car, 0.08, car.tail - 2);
    const QPointF top = at(car, 0.07, height);
    stroke(painter, polyline({foot, top}, false), QColor("#26272b"), 4);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(top.x() - 18, top.y() - 5, 36, 6), 2, 2);
    painter.fillPath(plate, darker_by(car.paint, 0.25));
}

// The lamps are fixed in size and set in from the two ends, 3 at the front and 1 at the back. They
// are not clipped to the body, so they rely on those insets and on sitting 6 below the nose and
// tail heights.
void paint_lights(QPainter& painter, const Car& car) {
    QPainterPath head;
    const QPointF front = at(car, 1.0, car.nose - 6);
    head.addRoundedRect(QRectF(front.x() - 16, front.y() - 3, 13, 6), 3, 3);
    painter.fillPath(head, QColor("#fff4cf"));
    QPainterPath rear;
    const QPointF back = at(car, 0.0, car.tail - 6);
    rear.addRoundedRect(QRectF(back.x() + 1, back.y() - 3, 10, 6), 2, 2);
    painter.fillPath(rear, QColor("#d1202a"));
}

// Paints the roadster too, which differs only in its body shape and in having a cockpit in place
// of glass.
void paint_closed_car(QPainter& painter, const Car& car) {
    QPainterPath body = car.style == Style::Roadster ? open_body(car) : closed_body(car);
    // The arches are cut before anything is filled, 4 wider than the tyre, so that the paint and
    // the stripe both leave a gap around the wheel through which the studio shows.
    for (const double axle : {car.rear_axle, car.front_axle})
        body = body.subtracted(wheel_circle(car, axle, car.wheel + 4));
    painter.fillPath(body, body_shading(car, car.paint));
    paint_livery(painter, car, body);
    if (car.style == Style::Roadster)
        paint_open_cockpit(painter, car, car.screen_base - 0.2);
    else
        paint_glass(painter, car);
    // The door's seam and the shoulder's highlight.
    const double door_rear = car.rear_axle + 0.22, door_front = car.front_axle - 0.24;
    stroke(painter, polyline({at(car, door_rear, car.sill + 3), at(car, door_rear, car.belt + 2)}, false),
           with_alpha(darker_by(car.paint, 0.5), 150), 1.2);
    stroke(painter, polyline({at(car, door_front, car.sill + 3), at(car, door_front, car.belt + 2)}, false),
           with_alpha(darker_by(car.paint, 0.5), 150), 1.2);
    stroke(painter, polyline({at(car, 0.04, car.belt - 1), at(car, 0.9, car.belt - 3)}, false),
           with_alpha(lighter_by(car.paint, 0.6), 90), 1.5);
    paint_lights(painter, car);
    if (car.racing) paint_wing(painter, car, car.roof + 4);
    for (const double axle : {car.rear_axle, car.front_axle}) paint_wheel(painter, car, axle);
}

void paint_single_seater(QPainter& painter, const Car& car) {
    // The wings first: the wheels stand in front of their end plates.
    QPainterPath front_wing;
    // Starts at 0.90 and is 0.12 long, so it reaches 2 percent of the length past the nose, about
    // 6 on an unvaried car. The margin beside the car has room for that.
    front_wing.addRoundedRect(QRectF(at(car, 0.90, 0).x(), kGround - 12, car.length * 0.12, 5), 2, 2);
    painter.fillPath(front_wing, darker_by(car.accent, 0.2));
    // This style has its rear wing whether or not `racing` is set; the flag still moves the stripe
    // and adds the roundel in paint_livery.
    paint_wing(painter, car, car.roof + 8);
    const QPainterPath body = single_seater_body(car);
    painter.fillPath(body, body_shading(car, car.paint));
    paint_livery(painter, car, body);
    paint_open_cockpit(painter, car, 0.50);
    // No arches are cut for this style: the wheels stand outside the tub and are simply painted
    // over it.
    for (const double axle : {car.rear_axle, car.front_axle}) paint_wheel(painter, car, axle);
}

// Works in picture coordinates, so it must run before the car's transform is set.
void paint_studio(QPainter& painter, Scatter& scatter) {
    const QColor wall = mix(QColor("#d9dde2"), QColor("#e6ddd2"), scatter.uniform(0, 1));
    QLinearGradient back(0, 0, 0, kGround);
    back.setColorAt(0, darker_by(wall, 0.28));
    back.setColorAt(1, wall);
    painter.fillRect(QRectF(0, 0, kDemoPictureWidth, kGround), back);
    // The floor begins 12 above the ground line and covers the foot of the wall, so the wheels
    // stand on the floor and not on its far edge.
    QLinearGradient floor(0, kGround - 12, 0, kDemoPictureHeight);
    floor.setColorAt(0, darker_by(wall, 0.08));
    floor.setColorAt(1, darker_by(wall, 0.4));
    painter.fillRect(QRectF(0, kGround - 12, kDemoPictureWidth, kDemoPictureHeight - kGround + 12), floor);
}

}  // namespace

QImage draw_car_preview(std::string_view car_id) {
    const Car car = plan_car(car_id);
    // A sequence of its own for the studio, with a seed different from the car's. Adding a draw to
    // plan_car therefore leaves the wall's tint as it was.
    Scatter scatter(id_seed(car_id) ^ 0x5a5a5a5au);
    QImage image = blank_canvas(kDemoPictureWidth, kDemoPictureHeight, Qt::black);
    QPainter painter(&image);
    smooth(painter);
    paint_studio(painter, scatter);
    // Centres the car: a length of 270 leaves 37 on either side.
    const double left = (kDemoPictureWidth - car.length) / 2;
    // The car's shadow on the floor.
    const QPointF under(kDemoPictureWidth / 2.0, kGround + 1);
    // Painted before the transform, centred on the picture and so under the car whichever way it
    // faces.
    paint_ground_shadow(painter, under, car.length * 0.55, 0.08);

    QTransform place = QTransform::fromTranslate(left, 0);
    // Mirrors x and shifts it back into place: x becomes left + length - x. With left 37 and
    // length 270 the tail moves to 307 and the nose to 37, the same span as unmirrored. Heights
    // are unchanged, so the shading still runs from top to bottom.
    if (car.faces_left) place = QTransform(-1, 0, 0, 1, left + car.length, 0);
    painter.setTransform(place);
    if (car.style == Style::SingleSeater)
        paint_single_seater(painter, car);
    else
        paint_closed_car(painter, car);
    // Ends painting before the image is returned, so no painter is still active on it when it is
    // handed over.
    painter.end();
    return image;
}

// Every picture drawn from an id depends on this value, so a change here redraws all of them. An
// empty id is allowed and yields the starting value.
std::uint32_t id_seed(std::string_view id) {
    std::uint32_t hash = 2166136261u;
    for (const char c : id) {
        // The cast keeps the result the same on all platforms: where char is signed, a byte above
        // 127 would otherwise be widened with its upper bits set and change the whole hash.
        hash ^= static_cast<unsigned char>(c);
        // Unsigned arithmetic wraps at 32 bits by definition, so the overflow is intended. The xor
        // has to come first: for "a" (97) it gives 2166136228, which is then multiplied.
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace quelvar::pictures
