// The weather pictures by weather type: one circuit under every kind of sky. The cloud cover
// grows from clear to overcast, drizzle falls in short drops and rain in long streaks, snow in
// flakes and sleet in both, each in three strengths; storms carry one to three bolts, and the
// rarer weathers each get the one sign that tells them apart.
#include <QLinearGradient>
#include <QPen>
#include <QRadialGradient>

#include "families.h"
#include "scenery.h"
#include "weather_marks.h"

namespace quelvar::pictures {
namespace {

// Picks a column in the by_strength calls below. A painter for three strengths is one function,
// and the table at the end binds each value to its own file.
enum class Strength { Light, Moderate, Heavy };

// The three values follow the enum's order. Overload resolution picks the version, so the three
// must share one type: a call such as by_strength(s, 5, 6.0, 7.0) fits neither the int nor the
// double version better and does not compile.
int by_strength(Strength strength, int light, int moderate, int heavy) {
    return strength == Strength::Light ? light : strength == Strength::Moderate ? moderate : heavy;
}
// Lengths and widths go through this version, which is why whole numbers in those calls are
// written as 26.0 or 12.0.
double by_strength(Strength strength, double light, double moderate, double heavy) {
    return strength == Strength::Light ? light : strength == Strength::Moderate ? moderate : heavy;
}
// Takes colour names and builds a QColor from the chosen one alone. A misspelt name still compiles
// and gives an invalid colour at run time.
QColor by_strength(Strength strength, const char* light, const char* moderate, const char* heavy) {
    return QColor(strength == Strength::Light ? light : strength == Strength::Moderate ? moderate : heavy);
}

// The dry road. dull_land swaps it for the darker kWetAsphalt when its `wet` flag is set.
const QColor kAsphalt("#55585e");
const QColor kWetAsphalt("#3a3d44");
const QColor kLine("#f4f4f4");

// The bright base of the fine-weather scenes. It returns a fresh value, so a painter can overwrite
// single fields for its own mood without touching the other pictures.
Landscape fair_land() {
    return {
        QColor("#2a78d2"), QColor("#a7d3f5"), QColor("#4f8a55"), QColor("#7fbf5a"), QColor("#3f8a34"), kAsphalt, kLine};
}

// Grey skies over grass that darkens as the weather worsens; the asphalt shines when wet.
Landscape dull_land(const QColor& sky_top, const QColor& sky_horizon, bool wet) {
    // The values follow the field order of Landscape. The hills take a quarter of the horizon
    // colour, so they sink into whatever sky the caller passes, while the grass stays the same for
    // each dull sky.
    return {sky_top,
            sky_horizon,
            mix(QColor("#4f6a55"), sky_horizon, 0.25),
            QColor("#6d8f5a"),
            QColor("#3d6634"),
            wet ? kWetAsphalt : kAsphalt,
            kLine};
}

// Here `ground` serves as the far ground and, darkened by 0.12, as the near ground, so one
// argument sets the whole snow field. The road has one fixed grey, with no wet variant, and pure
// white edges.
Landscape snowy_land(const QColor& sky_top, const QColor& sky_horizon, const QColor& ground) {
    return {
        sky_top,           sky_horizon,      mix(QColor("#8a9aa8"), sky_horizon, 0.3), ground, darker_by(ground, 0.12),
        QColor("#7d838c"), QColor("#ffffff")};
}

// The area drops and flakes fall through: from the cloud base to the bottom edge.
const QRectF kBelowClouds(0, 96, kSceneWidth, kSceneHeight - 96);
// Despite its name this is the full picture, ground included, so that specks and driven rain also
// cross the grass and the straight.
const QRectF kWholeSky(0, 0, kSceneWidth, kSceneHeight);

// A row of rain clouds across the top, darker the heavier the weather.
void paint_rain_clouds(QPainter& painter, const QColor& light, const QColor& shade) {
    // The outer clouds reach from -25 to 205 and from 305 to 555. The middle one spans 97 to 427
    // and closes the gap between them, so the row runs past both edges of the 516 wide picture.
    paint_cloud(painter, 90, 96, 230, light, shade);
    paint_cloud(painter, 430, 92, 250, light, shade);
    // Painted last and a little lighter, so it stands in front of its neighbours. Its base at 116
    // lies 20 below the top of kBelowClouds, so callers paint the drops first and let the clouds
    // cover where they begin.
    paint_cloud(painter, 262, 116, 330, lighter_by(light, 0.08), shade);
}

// Goes on after the landscape, whose road it lightens, and before veils and drops, which should
// lie over it.
void paint_wet_shine(QPainter& painter) {
    // The sky mirrored down the middle of the wet straight, brightest near the horizon.
    QPainterPath shine;
    shine.moveTo(252, kHorizon + 2);
    shine.cubicTo(256, 228, 250, 262, 236, kSceneHeight);
    // The gradient is set in picture coordinates, not along the stroke, so its strength depends on
    // height alone: alpha 70 at y 196, about 35 at y 248 and 0 at the bottom edge.
    QLinearGradient fade(0, kHorizon, 0, kSceneHeight);
    fade.setColorAt(0, QColor(255, 255, 255, 70));
    fade.setColorAt(1, QColor(255, 255, 255, 0));
    // The flat cap ends the stroke at the path's first point. A round or square cap on a pen 26
    // wide would stick out 13 further and put the shine above the horizon.
    painter.strokePath(shine, QPen(QBrush(fade), 26, Qt::SolidLine, Qt::FlatCap));
}

// ---------------------------------------------------------------- cloud cover

void paint_clear(QPainter& painter) {
    paint_landscape(painter, fair_land());
    paint_rayed_sun(painter, {150, 80}, 30, QColor("#ffe066"));
}

// The cloud spans 280 to 440 and the sun's disc 140 to 196, so the two stay clear of each other.
void paint_few_clouds(QPainter& painter) {
    paint_landscape(painter, fair_land());
    paint_rayed_sun(painter, {168, 80}, 28, QColor("#ffe066"));
    paint_cloud(painter, 360, 120, 160, QColor("#ffffff"), QColor("#d6e3ef"));
}

void paint_scattered_clouds(QPainter& painter) {
    Landscape land = fair_land();
    // Paler than the clear sky, as a step towards the greyer one of broken clouds. Hills, ground
    // and road stay those of fair weather.
    land.sky_top = QColor("#3f86d0");
    land.sky_horizon = QColor("#b6d6ee");
    paint_landscape(painter, land);
    paint_rayed_sun(painter, {206, 72}, 26, QColor("#ffe066"));
    // Spans 172 to 352 and is painted after the sun, whose disc runs from 180 to 232, so it can
    // drift in front of it.
    paint_cloud(painter, 262, 130, 180, QColor("#ffffff"), QColor("#cfdbe6"));
    paint_cloud(painter, 436, 86, 140, QColor("#ffffff"), QColor("#d3dfea"));
    paint_cloud(painter, 84, 150, 130, QColor("#ffffff"), QColor("#d3dfea"));
}

void paint_broken_clouds(QPainter& painter) {
    Landscape land = fair_land();
    land.sky_top = QColor("#5a82ad");
    land.sky_horizon = QColor("#bccbd8");
    paint_landscape(painter, land);
    // No rays here, just a soft glow. The second cloud spans 180 to 400 and so crosses the sun's
    // whole width, and it must come later to cover part of it.
    paint_sun(painter, {330, 58}, 24, QColor("#fff0a0"), QColor("#fff6cc"), 56);
    paint_cloud(painter, 140, 108, 230, QColor("#f4f6f8"), QColor("#b9c3cc"));
    paint_cloud(painter, 290, 100, 220, QColor("#eef1f4"), QColor("#aeb8c2"));
    paint_cloud(painter, 452, 128, 190, QColor("#f4f6f8"), QColor("#b9c3cc"));
    paint_cloud(painter, 230, 168, 230, QColor("#e8ecf0"), QColor("#a7b1bb"));
}

void paint_overcast(QPainter& painter) {
    paint_landscape(painter, dull_land(QColor("#7d8893"), QColor("#bcc3c9"), false));
    // A deck of cloud with no gap in it.
    painter.fillRect(QRectF(0, 0, kSceneWidth, 50), QColor("#9aa3ac"));
    // Centres 110 apart with clouds 210 wide make neighbours overlap by 100. The odd ones sit 12
    // lower, which breaks up the straight edge of the strip behind them.
    for (int i = 0; i < 6; ++i)
        paint_cloud(painter, -20 + i * 110, 70 + (i % 2) * 12, 210, QColor("#b4bbc2"), QColor("#8d959e"));
    // A second, lighter row, lower down and in front of the first. Its 190 wide clouds stand 112
    // apart, from -55 to 583, so it too passes both side edges.
    for (int i = 0; i < 5; ++i)
        paint_cloud(painter, 40 + i * 112, 128 + (i % 2) * 10, 190, QColor("#c3c9cf"), QColor("#98a0a8"));
}

// ---------------------------------------------------------------- falling weather

void paint_drizzle(QPainter& painter, Strength strength) {
    // Both sky colours darken with the strength, and the road is wet at all three.
    paint_landscape(painter, dull_land(by_strength(strength, "#7a8794", "#6a7784", "#596571"),
                                       by_strength(strength, "#b8c1c9", "#a9b2ba", "#98a1aa"), true));
    paint_wet_shine(painter);
    // The veil comes before the drops, so it greys the distance and leaves the drops crisp. It is
    // clear at the top and strongest at the horizon, where its alpha grows from 40 to 80.
    paint_veil(painter, QColor("#c9d0d6"), 0, by_strength(strength, 40, 60, 80), 10);
    // Strength shows mainly in the number of drops, 40 to 160, while their length goes just from 5
    // to 7. That keeps heavy drizzle apart from light rain, whose 22 streaks are 26 long.
    paint_fall(
        painter, kBelowClouds,
        {by_strength(strength, 40, 85, 160), by_strength(strength, 5.0, 6.0, 7.0), 4.6, 8, QColor(225, 236, 248, 235)},
        0xd1331u);
    // Last, so that the clouds hide the upper ends of the fall.
    paint_rain_clouds(painter, by_strength(strength, "#d8dde2", "#c3c9cf", "#aab1b8"),
                      by_strength(strength, "#a2aab2", "#8d959e", "#767f88"));
}

void paint_rain(QPainter& painter, Strength strength) {
    paint_landscape(painter, dull_land(by_strength(strength, "#5f6d7a", "#4c5864", "#363f48"),
                                       by_strength(strength, "#a0aab3", "#8a949d", "#6b747c"), true));
    paint_wet_shine(painter);
    // Heavy rain alone blurs the distance. The streaks are painted over the veil and keep their
    // contrast.
    if (strength == Strength::Heavy) paint_veil(painter, QColor("#8a949d"), 0, 90, 40);
    // Count, length and the two figures after them all grow with the strength, so heavy rain is
    // denser and also coarser. The seed is the same for the three.
    paint_fall(
        painter, kBelowClouds,
        {by_strength(strength, 22, 56, 130), by_strength(strength, 26.0, 32.0, 40.0),
         by_strength(strength, 3.4, 3.8, 4.2), by_strength(strength, 12.0, 15.0, 20.0), QColor(214, 228, 244, 225)},
        0x4a1du);
    paint_rain_clouds(painter, by_strength(strength, "#b9c0c7", "#9ba3ab", "#79818a"),
                      by_strength(strength, "#7e8790", "#616a73", "#434a52"));
}

void paint_snow(QPainter& painter, Strength strength) {
    paint_landscape(painter, snowy_land(by_strength(strength, "#7a8a9e", "#6c7b8f", "#5f6e81"),
                                        by_strength(strength, "#c3ccd6", "#b6c0cb", "#aab5c1"), QColor("#f3f6f9")));
    if (strength == Strength::Heavy) paint_veil(painter, QColor("#eef2f6"), 30, 120, 40);
    // The area is raised by 10, to y 86, so flakes also start behind the clouds painted
    // afterwards. As their number rises from 14 to 80, the two figures after it drop slightly,
    // which keeps the crowded picture readable.
    paint_snowflakes(painter, kBelowClouds.adjusted(0, -10, 0, 0), by_strength(strength, 14, 36, 80),
                     by_strength(strength, 14.0, 12.0, 10.0), by_strength(strength, 22.0, 21.0, 20.0),
                     QColor("#ffffff"), 0x5a0u);
    paint_rain_clouds(painter, by_strength(strength, "#e4e8ec", "#d5dae0", "#c5cbd2"),
                      by_strength(strength, "#aab3bd", "#9aa3ae", "#8a949f"));
}

void paint_sleet(QPainter& painter, Strength strength) {
    // The ground is a greyer white than that of snow, so the two series differ even at thumbnail
    // size.
    paint_landscape(painter, snowy_land(by_strength(strength, "#75828f", "#67747f", "#58646f"),
                                        by_strength(strength, "#c0c8cf", "#b1bac2", "#a2acb5"), QColor("#ccd4da")));
    // snowy_land has no wet road, so this shine is what makes the straight look wet.
    paint_wet_shine(painter);
    const QRectF area = kBelowClouds.adjusted(0, -10, 0, 0);
    // Used for drops and flakes alike, so heavy sleet holds 60 of each, 120 marks in all.
    const int count = by_strength(strength, 12, 28, 60);
    paint_fall(painter, area, {count, 24, 4.0, 12, QColor(176, 206, 240, 240)}, 0x51ee7u);
    // The seed differs from that of the drops. Area and count are the same, so an equal seed could
    // place flakes right on top of drops.
    paint_snowflakes(painter, area, count, 13, 19, QColor("#ffffff"), 0x51ee8u);
    paint_rain_clouds(painter, by_strength(strength, "#c9cfd5", "#b6bdc4", "#a1a9b1"),
                      by_strength(strength, "#8f98a1", "#7c858f", "#69727c"));
}

void paint_thunderstorm(QPainter& painter, Strength strength) {
    paint_landscape(painter, dull_land(by_strength(strength, "#2d3344", "#232838", "#171a26"),
                                       by_strength(strength, "#5d6476", "#4b5163", "#363a48"), true));
    paint_wet_shine(painter);
    // The rain comes before the bolts, so no streak crosses a bolt.
    paint_fall(painter, kBelowClouds,
               {by_strength(strength, 24, 56, 110), by_strength(strength, 24.0, 30.0, 36.0), 3.0,
                by_strength(strength, 12.0, 16.0, 20.0), QColor(190, 206, 228, 200)},
               0x7b0u);
    // Also the number of entries used from the two arrays below, so it must not exceed their
    // length of three.
    const int bolts = by_strength(strength, 1, 2, 3);
    // The first bolt is the central one, which a light storm shows alone; the left and then the
    // right one join it. The first two start above the bases of the clouds, at 116 and 96, and so
    // seem to come out of them.
    const QPointF tops[] = {{262, 104}, {120, 92}, {410, 92}};
    const double heights[] = {112, 96, 100};
    // The last argument is true for the third bolt alone, which appears just in a heavy storm.
    for (int i = 0; i < bolts; ++i) paint_bolt(painter, tops[i], heights[i], i == 2);
    paint_rain_clouds(painter, by_strength(strength, "#6f7684", "#5b6170", "#474c5a"),
                      by_strength(strength, "#3b404c", "#2e323c", "#22252e"));
}

// ---------------------------------------------------------------- wind

void paint_windy(QPainter& painter) {
    paint_landscape(painter, fair_land());
    paint_sun(painter, {90, 56}, 22, QColor("#ffe066"), QColor("#fff3b0"), 50);
    paint_cloud(painter, 300, 66, 120, QColor("#ffffff"), QColor("#d6e3ef"));
    paint_windsock(painter, {372, 232});
    const QColor gust(255, 255, 255, 235);
    // The gusts are painted last, over cloud and landscape, at staggered heights and lengths so
    // that they don't read as a pattern.
    paint_gust(painter, {40, 110}, 190, gust, 5);
    paint_gust(painter, {120, 146}, 220, gust, 5);
    paint_gust(painter, {20, 176}, 150, gust, 4);
}

void paint_squalls(QPainter& painter) {
    paint_landscape(painter, dull_land(QColor("#39424e"), QColor("#7a848e"), true));
    paint_wet_shine(painter);
    // The area begins 80 left of the picture and is 596 wide, so streaks can also enter from
    // outside the left edge. Part of the 80 therefore fall out of sight.
    paint_fall(painter, kBelowClouds.adjusted(-80, 0, 0, 0), {80, 34, 3, 38, QColor(200, 214, 232, 220)}, 0x5cu);
    paint_rain_clouds(painter, QColor("#8a929b"), QColor("#4d555e"));
    const QColor gust(240, 245, 250, 230);
    paint_gust(painter, {30, 150}, 200, gust, 5);
    paint_gust(painter, {200, 190}, 230, gust, 5);
    paint_gust(painter, {70, 230}, 160, gust, 4);
}

void paint_tornado(QPainter& painter) {
    Landscape land = dull_land(QColor("#56645c"), QColor("#c3cbb4"), false);
    // The far ground turns a dull olive to go with the greenish sky; the rest comes from
    // dull_land.
    land.ground_far = QColor("#7e8a5c");
    paint_landscape(painter, land);
    // Painted before the cloud deck, which has to cover the funnel's upper end. The cloud centred
    // on 308 has its base at 94, below the 88 given here.
    paint_funnel(painter, 88, {292, 222}, QColor("#454b49"));
    painter.fillRect(QRectF(0, 0, kSceneWidth, 40), QColor("#4a524e"));
    for (int i = 0; i < 6; ++i)
        paint_cloud(painter, -10 + i * 106, 84 + (i % 2) * 10, 200, QColor("#737b77"), QColor("#474e4b"));
}

void paint_hurricane(QPainter& painter) {
    paint_landscape(painter, dull_land(QColor("#27333c"), QColor("#66747c"), true));
    paint_wet_shine(painter);
    // Covers the full height, as no row of clouds hides its start, and reaches 120 beyond the left
    // edge, further than for squalls.
    paint_fall(painter, kWholeSky.adjusted(-120, 0, 0, 0), {110, 36, 3, 40, QColor(196, 212, 226, 190)}, 0x4c2u);
    // Last and centred on the picture's width of 516, so the sign stays clear of the rain.
    paint_cyclone(painter, {258, 112}, 86, QColor(236, 242, 246, 240));
}

// ---------------------------------------------------------------- what hangs in the air

void paint_mist(QPainter& painter) {
    paint_landscape(painter, dull_land(QColor("#8e9ba7"), QColor("#d3d9de"), false));
    // At the horizon an alpha of 130 hides about half of the landscape, while the sky and the near
    // ground stay almost clear.
    paint_veil(painter, QColor("#e6eaee"), 30, 130, 40);
    paint_fog_bands(painter, 150, 290, 6, QColor("#f2f4f6"), 150, 0x3157u);
}

void paint_fog(QPainter& painter) {
    paint_landscape(painter, dull_land(QColor("#a3adb6"), QColor("#d6dbe0"), false));
    // Far denser than mist: 235 of 255 at the horizon leaves about 8% of the landscape showing,
    // and 150 at top and bottom leaves about 41%.
    paint_veil(painter, QColor("#dfe3e7"), 150, 235, 150);
    paint_fog_bands(painter, 20, 290, 12, QColor("#f4f6f8"), 190, 0xf06u);
}

void paint_haze(QPainter& painter) {
    Landscape land = fair_land();
    land.sky_top = QColor("#a8b4b8");
    land.sky_horizon = QColor("#e6dcc0");
    land.ground_far = QColor("#9fae6e");
    paint_landscape(painter, land);
    paint_veil(painter, QColor("#e9dfc2"), 60, 150, 50);
    // After the veil, which would otherwise dull the disc along with the sky.
    paint_sun(painter, {340, 84}, 28, QColor("#fbf1d0"), QColor("#f6e6b8"), 90);
}

void paint_dust(QPainter& painter) {
    // Five of the seven fields are replaced below, so just the road and its edges remain from fair
    // weather.
    Landscape land = fair_land();
    land.sky_top = QColor("#8d6a48");
    land.sky_horizon = QColor("#d2a872");
    land.hills = QColor("#8a6a4a");
    land.ground_far = QColor("#b08c5a");
    land.ground_near = QColor("#8a6a3e");
    paint_landscape(painter, land);
    paint_veil(painter, QColor("#c89a62"), 70, 150, 60);
    paint_sun(painter, {120, 70}, 22, QColor("#f3d9a8"), QColor("#e8c088"), 60);
    // The specks lie over the veil and the sun, so the dust seems to hang in front of everything
    // but the two gusts.
    paint_specks(painter, kWholeSky, 220, 3.2, QColor(110, 76, 44, 210), 0xd057u);
    const QColor swirl(230, 196, 150, 170);
    paint_gust(painter, {60, 160}, 180, swirl, 6);
    paint_gust(painter, {230, 120}, 200, swirl, 6);
}

void paint_sand(QPainter& painter) {
    const Landscape land{QColor("#c49650"), QColor("#ecd29a"), QColor("#d2a862"), QColor("#e2bd78"),
                         QColor("#c89a55"), QColor("#7a6a55"), QColor("#f4ead6")};
    paint_landscape(painter, land);
    // Dunes over the ground and drifts across the straight.
    for (int i = 0; i < 3; ++i) {
        QPainterPath dune;
        // Gives 218, 248 and 278, all below the horizon at 196. Each dune closes 14 under its
        // start, so bare ground shows between them.
        const double y = kHorizon + 22 + i * 30;
        dune.moveTo(-10, y);
        // Ends at 526, which is 10 beyond the right edge, as the start is 10 beyond the left, so
        // the ends stay hidden. These are plain numbers and must follow if kSceneWidth changes.
        dune.cubicTo(120, y - 26, 260, y + 18, 526, y - 12);
        painter.fillPath(closed_by(dune, {{526, y + 14}, {-10, y + 14}}), with_alpha(QColor("#e8c585"), 150));
    }
    // Softens the dunes as well as the land. The streaks and specks come later and stay sharp.
    paint_veil(painter, QColor("#e8cc92"), 30, 110, 20);
    for (int i = 0; i < 6; ++i) {
        QPainterPath streak;
        // Runs from 70 to 240 in steps of 34, so the last two streaks, at 206 and 240, blow across
        // the ground.
        const double y = 70 + i * 34;
        // The start steps through -20, 40 and 100 and then repeats, so the left ends don't line
        // up.
        streak.moveTo(-20 + (i % 3) * 60, y);
        streak.cubicTo(140, y - 14, 300, y + 14, 520, y - 4);
        stroke(painter, streak, QColor(250, 232, 196, 150), 4);
    }
    paint_specks(painter, kWholeSky, 160, 2.6, QColor(150, 112, 60, 220), 0x5a4du);
}

void paint_smoke(QPainter& painter) {
    Landscape land = fair_land();
    land.sky_top = QColor("#5d5f66");
    land.sky_horizon = QColor("#b3a596");
    land.ground_far = QColor("#7f8b5e");
    paint_landscape(painter, land);
    // The glow of the fires behind the ridge.
    QRadialGradient glow(QPointF(140, kHorizon), 170);
    // Both stops share one orange and differ in alpha alone, so the glow thins out without
    // changing its hue.
    glow.setColorAt(0, QColor(240, 120, 50, 150));
    glow.setColorAt(1, QColor(240, 120, 50, 0));
    // The rectangle reaches one radius above the horizon and one to the right, 140 + 170 = 310,
    // and stops at the horizon to keep the glow off the ground. Beyond the radius the gradient
    // holds its last, fully transparent colour, so the corners show no edge.
    painter.fillRect(QRectF(0, kHorizon - 170, 310, 170), glow);
    paint_plume(painter, {70, kHorizon - 12}, 150, QColor(88, 86, 90, 220), 0x5a0c1u);
    paint_plume(painter, {210, kHorizon - 10}, 130, QColor(110, 106, 108, 200), 0x5a0c2u);
    // Painted last, so plumes and glow sink into the same murk as the land.
    paint_veil(painter, QColor("#8d8680"), 60, 90, 20);
}

// ---------------------------------------------------------------- temperature

void paint_cold(QPainter& painter) {
    paint_landscape(painter, snowy_land(QColor("#7fb2dc"), QColor("#e2f0fb"), QColor("#eef5fb")));
    paint_sun(painter, {130, 74}, 22, QColor("#f6fbff"), QColor("#dcefff"), 60);
    // Icicles along the top edge.
    Scatter scatter(0xc01du);
    // Steps of at least 18 and half widths below 7 leave a gap of more than 4 between icicles. The
    // order in which the values are drawn from `scatter` matters: swapping or adding a draw
    // changes all later icicles.
    for (double x = 6; x < kSceneWidth; x += scatter.uniform(18, 30)) {
        const double length = scatter.uniform(14, 40), half = scatter.uniform(4, 7);
        painter.fillPath(polyline({{x - half, -1}, {x + half, -1}, {x, length}}, true), QColor(235, 246, 255, 235));
    }
    // A strip of frost over the roots, which joins the separate triangles into one edge.
    painter.fillRect(QRectF(0, 0, kSceneWidth, 5), QColor(240, 248, 255));
    // A few large flakes in a box from 240 to 390, between the sun's glow, which ends at 190, and
    // the thermometer at 440.
    paint_snowflakes(painter, {240, 50, 150, 110}, 5, 18, 28, QColor("#ffffff"), 0xc02u);
    // Same place as in the hot picture, so the two read as a pair that differs in the reading,
    // 0.12 against 0.92, and in colour.
    paint_thermometer(painter, {440, 176}, 0.12, QColor("#2f8fe8"));
}

void paint_hot(QPainter& painter) {
    const Landscape land{QColor("#e2742c"), QColor("#f8d27a"), QColor("#b5823f"), QColor("#c9b057"),
                         QColor("#9c8a3a"), QColor("#5e5650"), QColor("#f7efe0")};
    paint_landscape(painter, land);
    // The largest sun and the widest glow of the weather pictures, as heat is what this one has to
    // show.
    paint_sun(painter, {200, 82}, 44, QColor("#fff2b0"), QColor("#ffc24a"), 130);
    // Heat shimmering over the straight.
    for (int i = 0; i < 4; ++i) {
        QPainterPath wave;
        const double y = kHorizon + 10 + i * 20;
        wave.moveTo(150 + i * 4, y);
        // Each quadTo starts where the last one ended and adds half a wave 36 wide. The first row
        // runs from 150 to 366. The control point alternates between 6 above and 6 below y, and as
        // a quadratic curve goes halfway to it, the wave swings about 3 each way.
        for (int k = 0; k < 6; ++k) wave.quadTo(170 + k * 36 + i * 4, y - 6 + (k % 2) * 12, 186 + k * 36 + i * 4, y);
        stroke(painter, wave, QColor(255, 240, 210, 140), 3);
    }
    paint_thermometer(painter, {440, 176}, 0.92, QColor("#e53935"));
}

// One picture per weather type, named as the slot looks them up.
const ScenePicture kWeatherPictures[] = {
    {"weather_preview/01_clear.jpg", paint_clear},
    {"weather_preview/02_few_clouds.jpg", paint_few_clouds},
    {"weather_preview/03_scattered_clouds.jpg", paint_scattered_clouds},
    {"weather_preview/04_windy.jpg", paint_windy},
    {"weather_preview/05_broken_clouds.jpg", paint_broken_clouds},
    {"weather_preview/06_overcast.jpg", paint_overcast},
    {"weather_preview/11_mist.jpg", paint_mist},
    {"weather_preview/12_fog.jpg", paint_fog},
    {"weather_preview/21_haze.jpg", paint_haze},
    {"weather_preview/22_dust.jpg", paint_dust},
    {"weather_preview/23_sand.jpg", paint_sand},
    {"weather_preview/24_smoke.jpg", paint_smoke},
    {"weather_preview/29_cold.jpg", paint_cold},
    {"weather_preview/30_hot.jpg", paint_hot},
    {"weather_preview/31_light_drizzle.jpg", [](QPainter& p) { paint_drizzle(p, Strength::Light); }},
    {"weather_preview/32_drizzle.jpg", [](QPainter& p) { paint_drizzle(p, Strength::Moderate); }},
    {"weather_preview/33_heavy_drizzle.jpg", [](QPainter& p) { paint_drizzle(p, Strength::Heavy); }},
    {"weather_preview/34_light_rain.jpg", [](QPainter& p) { paint_rain(p, Strength::Light); }},
    {"weather_preview/35_rain.jpg", [](QPainter& p) { paint_rain(p, Strength::Moderate); }},
    {"weather_preview/36_heavy_rain.jpg", [](QPainter& p) { paint_rain(p, Strength::Heavy); }},
    {"weather_preview/41_light_thunderstorm.jpg", [](QPainter& p) { paint_thunderstorm(p, Strength::Light); }},
    {"weather_preview/42_thunderstorm.jpg", [](QPainter& p) { paint_thunderstorm(p, Strength::Moderate); }},
    {"weather_preview/43_heavy_thunderstorm.jpg", [](QPainter& p) { paint_thunderstorm(p, Strength::Heavy); }},
    {"weather_preview/44_squalls.jpg", paint_squalls},
    {"weather_preview/45_tornado.jpg", paint_tornado},
    {"weather_preview/46_hurricane.jpg", paint_hurricane},
    {"weather_preview/51_light_snow.jpg", [](QPainter& p) { paint_snow(p, Strength::Light); }},
    {"weather_preview/52_snow.jpg", [](QPainter& p) { paint_snow(p, Strength::Moderate); }},
    {"weather_preview/53_heavy_snow.jpg", [](QPainter& p) { paint_snow(p, Strength::Heavy); }},
    {"weather_preview/54_light_sleet.jpg", [](QPainter& p) { paint_sleet(p, Strength::Light); }},
    {"weather_preview/55_sleet.jpg", [](QPainter& p) { paint_sleet(p, Strength::Moderate); }},
    {"weather_preview/56_heavy_sleet.jpg", [](QPainter& p) { paint_sleet(p, Strength::Heavy); }},
};

}  // namespace

// The array converts to a span with its own length, so a new row in the table is all a new picture
// needs. A row's function takes just the painter; captureless lambdas supply the strength where a
// painter wants one.
void draw_weather_previews(PictureSink& sink) { save_scenes(sink, kWeatherPictures); }

}  // namespace quelvar::pictures
