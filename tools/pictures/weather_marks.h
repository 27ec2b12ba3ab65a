#pragma once
// What the weather pictures paint over the landscape: falling rain and snow, lightning, wind,
// fog, dust and smoke, the funnel of a tornado, a cyclone's spiral and a thermometer.
#include <cstdint>

#include "scenery.h"

namespace quelvar::pictures {

// Streaks `length` long leaning `slant` degrees to the right; short ones read as drizzle.
struct Fall {
    int count;
    double length;
    double width;
    double slant;
    QColor colour;
};
void paint_fall(QPainter& painter, const QRectF& area, const Fall& fall, std::uint32_t seed);

// Six-armed flakes between `smallest` and `largest` across.
void paint_snowflakes(QPainter& painter, const QRectF& area, int count, double smallest, double largest,
                      const QColor& colour, std::uint32_t seed);
// Round specks of dust or sand.
void paint_specks(QPainter& painter, const QRectF& area, int count, double largest, const QColor& colour,
                  std::uint32_t seed);

// A bolt from `top`, `height` tall, its zigzag mirrored when `mirrored`.
void paint_bolt(QPainter& painter, QPointF top, double height, bool mirrored);

// A gust: a line `length` long from `start` that curls back at its end.
void paint_gust(QPainter& painter, QPointF start, double length, const QColor& colour, double width);
// A striped windsock on its pole, standing at `foot`, blown out straight to the right.
void paint_windsock(QPainter& painter, QPointF foot);

// Soft horizontal bands of `colour` between `top` and `bottom`.
void paint_fog_bands(QPainter& painter, double top, double bottom, int count, const QColor& colour, int alpha,
                     std::uint32_t seed);

// A funnel from the cloud base at `top_y` down to the ground at `foot`.
void paint_funnel(QPainter& painter, double top_y, QPointF foot, const QColor& colour);
// A cyclone's two spiral arms round its eye.
void paint_cyclone(QPainter& painter, QPointF centre, double radius, const QColor& colour);
// A plume of smoke rising from `source` and drifting right as it climbs.
void paint_plume(QPainter& painter, QPointF source, double height, const QColor& colour, std::uint32_t seed);

// A thermometer whose column stands at `level` (0 empty, 1 full) in `fluid`.
void paint_thermometer(QPainter& painter, QPointF bulb_centre, double level, const QColor& fluid);

}  // namespace quelvar::pictures
