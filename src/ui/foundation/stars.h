#pragma once
// The strip of three stars that shows a star count from 0 to 3, and its collect growth: a star
// being earned starts small over its grey base, overshoots and settles. Painted four times larger
// and smoothly shrunk, so the points stay smooth at any size. Shared by the screens that show
// earned stars.
#include <array>

#include <QColor>
#include <QImage>

namespace quelvar::ui {

// The ease-out-back curve: 0 at 0, 1 at 1, about 1.1 near 0.58 between; not clamped.
double star_ease_out_back(double t);
// The size of the gold star over its base while it is `fraction` (0..1, exclusive) collected.
double star_collect_scale(double fraction);

struct StarStripLook {
    int outer_radius = 24;  // pixels, already scaled
    int inner_radius = 10;
    QColor fill;   // a collected star
    QColor empty;  // a star still to earn
    // Where the three stars sit, as fractions of the width: the academy's strip spreads them
    // wide; a strip cut into three equal cells puts each in the middle of its own (1/6, 1/2, 5/6).
    std::array<double, 3> centres = {0.2, 0.5, 0.8};
};

// `progress` (clamped to 0..3) as three stars at the look's centres across `width`, centred in `height`,
// on a transparent image of width x height: star k is gold from progress k, grey up to k - 1
// and growing between.
QImage render_stars_image(double progress, int width, int height, const StarStripLook& look);

}  // namespace quelvar::ui
