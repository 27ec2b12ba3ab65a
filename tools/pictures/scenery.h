#pragma once
// The landscape the time-of-day and weather pictures share: a sky, low hills, grass and a
// circuit's straight running to the horizon, with the sun, the moon, stars and clouds above it.
// Every picture is drawn at the preview slot's largest render size.
#include <cstdint>
#include <span>
#include <vector>

#include "picture_kit.h"

namespace quelvar::pictures {

// The slot's 206 x 120 logical pixels at its largest render scale of 2.5.
inline constexpr int kSceneWidth = 516;
inline constexpr int kSceneHeight = 300;
inline constexpr double kHorizon = 196;

// The size of a picture of the landscape and the height of its horizon.
struct SceneFrame {
    double width;
    double height;
    double horizon;
};
inline constexpr SceneFrame kSlotFrame{kSceneWidth, kSceneHeight, kHorizon};

struct Landscape {
    QColor sky_top;
    QColor sky_horizon;
    QColor hills;
    QColor ground_far;
    QColor ground_near;
    QColor road;
    QColor road_edge;
};

// The same sequence on every run, so that redrawing gives the same files.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : state_(seed) {}
    double uniform(double low, double high);  // in [low, high)
    // `count` points spread evenly over `area`: one in each cell of a grid laid over it.
    std::vector<QPointF> spread(const QRectF& area, int count);

private:
    std::uint32_t state_;
};

// One picture of the landscape: its file below the assets folder and what is painted in it.
struct ScenePicture {
    const char* file;
    void (*paint)(QPainter&);
};
void save_scenes(PictureSink& sink, std::span<const ScenePicture> pictures);

void paint_sky(QPainter& painter, const Landscape& land, const SceneFrame& frame = kSlotFrame);
// The two ridges on the horizon, stretched to the frame's width, and the ground below them.
void paint_ground(QPainter& painter, const Landscape& land, const SceneFrame& frame);
// Hills, ground and the straight.
void paint_land(QPainter& painter, const Landscape& land);
void paint_landscape(QPainter& painter, const Landscape& land);

// A wash of `colour` over the whole picture, strongest at the horizon, where distance hides most.
void paint_veil(QPainter& painter, const QColor& colour, int alpha_top, int alpha_horizon, int alpha_bottom,
                const SceneFrame& frame = kSlotFrame);
// A band of rose between the deep blue of a dusk sky from `top` down and the glow at the horizon.
void paint_dusk_band(QPainter& painter, double top, const SceneFrame& frame = kSlotFrame);
// A soft shadow on the ground round `centre`: a disc of `radius` flattened to `flatten` of its height.
void paint_ground_shadow(QPainter& painter, QPointF centre, double radius, double flatten);

void paint_sun(QPainter& painter, QPointF centre, double radius, const QColor& core, const QColor& glow,
               double glow_radius);
// The sun with short rays round it.
void paint_rayed_sun(QPainter& painter, QPointF centre, double radius, const QColor& colour);
void paint_crescent_moon(QPainter& painter, QPointF centre, double radius, const QColor& colour, const QColor& sky);
void paint_stars(QPainter& painter, const QRectF& area, int count, std::uint32_t seed);

// A fluffy cloud `width` wide whose flat base sits at `base_y`; `light` at its top, `shade`
// at its base.
QPainterPath cloud_path(double centre_x, double base_y, double width);
void paint_cloud(QPainter& painter, double centre_x, double base_y, double width, const QColor& light,
                 const QColor& shade);

}  // namespace quelvar::pictures
