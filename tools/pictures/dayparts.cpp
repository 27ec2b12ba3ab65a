// The Time slot's four pictures, one per part of the day: the same circuit under the morning
// sun low on the left, the high midday sun, the evening sun setting on the right, and the moon.
#include <QLinearGradient>

#include "families.h"
#include "scenery.h"

namespace quelvar::pictures {
namespace {

void paint_morning(QPainter& painter) {
    const Landscape land{QColor("#7d9fd4"), QColor("#f7cfa6"), QColor("#6f8a7a"), QColor("#8fae72"),
                         QColor("#58834a"), QColor("#5c5f66"), QColor("#e6e2da")};
    paint_sky(painter, land);
    paint_sun(painter, {112, kHorizon - 30}, 27, QColor("#ffe6a6"), QColor("#ffc27a"), 90);
    paint_cloud(painter, 380, 92, 120, with_alpha(QColor("#fde3cf"), 220), with_alpha(QColor("#d7a9a4"), 220));
    paint_land(painter, land);
    // Morning haze over the far ground.
    paint_veil(painter, QColor("#f9e2c8"), 0, 70, 0);
}

void paint_day(QPainter& painter) {
    const Landscape land{QColor("#2a78d2"), QColor("#a7d3f5"), QColor("#4f8a55"), QColor("#7fbf5a"),
                         QColor("#3f8a34"), QColor("#55585e"), QColor("#f4f4f4")};
    paint_sky(painter, land);
    paint_rayed_sun(painter, {410, 62}, 26, QColor("#fff3b0"));
    paint_cloud(painter, 150, 96, 130, QColor("#ffffff"), QColor("#d9e6f2"));
    paint_land(painter, land);
}

void paint_evening(QPainter& painter) {
    const Landscape land{QColor("#37407a"), QColor("#f39a55"), QColor("#4a3350"), QColor("#6b5a3a"),
                         QColor("#3c3a26"), QColor("#3f3b40"), QColor("#e8b98f")};
    paint_sky(painter, land);
    paint_dusk_band(painter, 40);
    paint_sun(painter, {392, kHorizon - 10}, 34, QColor("#ffb347"), QColor("#ff8a3d"), 110);
    paint_cloud(painter, 140, 70, 150, with_alpha(QColor("#f2a0a0"), 200), with_alpha(QColor("#7a4a78"), 220));
    paint_land(painter, land);
}

void paint_night(QPainter& painter) {
    const Landscape land{QColor("#070b24"), QColor("#253262"), QColor("#111a33"), QColor("#1c2a30"),
                         QColor("#0e171c"), QColor("#23262e"), QColor("#7b8296")};
    paint_sky(painter, land);
    paint_stars(painter, QRectF(0, 0, kSceneWidth, kHorizon - 30), 70, 0x5eed01u);
    paint_crescent_moon(painter, {384, 70}, 28, QColor("#f4efd8"), land.sky_top);
    paint_land(painter, land);
}

// Every part of the day the Time slot can show.
constexpr ScenePicture kDayparts[] = {
    {"time_morning.png", paint_morning},
    {"time_day.png", paint_day},
    {"time_evening.png", paint_evening},
    {"time_night.png", paint_night},
};

}  // namespace

void draw_dayparts(PictureSink& sink) { save_scenes(sink, kDayparts); }

}  // namespace quelvar::pictures
