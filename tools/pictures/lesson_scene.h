#pragma once
// What the academy's lesson pictures share: the wide picture the lesson box shows, a landscape
// stretched to it, a circuit drawn in perspective (its bends, kerbs and racing line), cars seen
// from behind and from the side, and the rounding of the picture's corners.
#include <string>

#include "scenery.h"

namespace quelvar::pictures {

// The widest lesson box: 1100 pixels at three sevenths of that high, to the nearest pixel.
inline constexpr int kLessonWidth = 1100;
inline constexpr int kLessonHeight = 471;
// The screen rounds a lesson picture's corners by this much at its unscaled size.
inline constexpr double kLessonCornerRadius = 6;
inline constexpr double kLessonHorizon = 300;
inline constexpr SceneFrame kLessonFrame{kLessonWidth, kLessonHeight, kLessonHorizon};

// A circuit running away from the viewer to a point on the horizon. Distances count in
// multiples of the nearest one, at the picture's bottom edge; sideways positions in half
// widths of the track, from its left edge at -1 to its right edge at 1.
struct Circuit {
    double vanish_x;
    double near_half_width;           // pixels, at the bottom edge
    double (*bend)(double distance);  // the centre line's sideways shift, in half widths
};

QPointF circuit_point(const Circuit& circuit, double distance, double side);
// Pixels per half width at `distance`.
double circuit_scale(const Circuit& circuit, double distance);
// The band between two sideways positions from `near` to `far`.
QPainterPath circuit_strip(const Circuit& circuit, double side_a, double side_b, double near, double far,
                           int steps = 160);

void paint_circuit(QPainter& painter, const Circuit& circuit, const QColor& asphalt, const QColor& edge);
// Red and white kerb blocks just outside the edge at `side` (-1 or 1) from `near` to `far`.
void paint_kerbs(QPainter& painter, const Circuit& circuit, double side, double near, double far);
// A dashed line whose sideways position moves from `side_near` to `side_far`.
void paint_racing_line(QPainter& painter, const Circuit& circuit, double side_near, double side_far,
                       const QColor& colour);
// A chequered band across the circuit at `distance`.
void paint_chequered_line(QPainter& painter, const Circuit& circuit, double distance);

// A car from behind, standing on the circuit at `distance` and `side`; `lit` lights its
// tail lamps brightly, as they show at night.
void paint_car_from_behind(QPainter& painter, const Circuit& circuit, double distance, double side, const QColor& paint,
                           bool lit = false);
// A car from the side, facing right, its wheels standing on `ground` around `centre_x`.
void paint_car_from_side(QPainter& painter, double centre_x, double ground, double length, const QColor& paint);

// A row of dark pines along the horizon from `left` to `right`.
void paint_tree_line(QPainter& painter, double left, double right, const QColor& colour, std::uint32_t seed);
// Confetti of the given colours over `area`.
void paint_confetti(QPainter& painter, const QRectF& area, int count, std::uint32_t seed);

// The mortarboard, its board's top corner at the top of `box` and its cap's rim at the bottom.
void paint_mortarboard(QPainter& painter, const QRectF& box);

// The diploma lesson's pictures: the graduation before any star, the diploma of each star count,
// and the mortarboard at the end of the course's track.
void draw_graduation(PictureSink& sink);

// A lesson picture: painted opaque at the lesson box's size, then its corners made clear.
void save_lesson_picture(PictureSink& sink, const std::string& file, void (*paint)(QPainter&));

}  // namespace quelvar::pictures
