// The initials on the academy's progress track and the star outline its drawings use.
#include <gtest/gtest.h>

#include "services/modes/academy/view_helpers.h"

namespace {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;

TEST(AcademyViewHelpers, Initials) {
    const struct { ordered_json nickname; const char* want; } cases[] = {
        {"max_power", "MP"}, {"  zoë  ", "ZO"}, {"R2-D2", "R2"}, {"!!", "!!"}, {"a", "A"},
        {"ßx yz", "SS"},     {"", "QV"},        {nullptr, "QV"}, {"   ", "QV"}, {"émile zola", "ÉZ"},
        {"Jürgen", "JÜ"},    {"😀x", "X"},      {"😀😀", "😀😀"},
    };
    for (const auto& c : cases) EXPECT_EQ(academy::get_academy_avatar_initials(c.nickname), c.want) << c.nickname.dump();
}

TEST(AcademyViewHelpers, StarOutline) {
    const auto points = academy::build_star_polygon_points(0, 0, 10, 4);
    ASSERT_EQ(points.size(), 10u);
    EXPECT_NEAR(points[0].first, 0.0, 1e-9);
    EXPECT_NEAR(points[0].second, -10.0, 1e-9);
    EXPECT_NEAR(points[1].first, 2.35, 0.01);
    EXPECT_NEAR(points[1].second, -3.24, 0.01);
    EXPECT_NEAR(points[5].first, 0.0, 1e-9);
    EXPECT_NEAR(points[5].second, 4.0, 1e-9);
    const auto moved = academy::build_star_polygon_points(5, 7, 10, 4);
    EXPECT_NEAR(moved[0].first, 5.0, 1e-9);
    EXPECT_NEAR(moved[0].second, -3.0, 1e-9);
}

}  // namespace
