#pragma once
// Small drawing inputs of the academy screens: the player's initials on the progress track and
// the outline of a five-pointed star.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

// One or two characters from the nickname; "QV" for none.
std::string get_academy_avatar_initials(const nlohmann::ordered_json& nickname);

// Ten points, outer and inner in turn, the first straight above the centre (y pointing down).
std::vector<std::pair<double, double>> build_star_polygon_points(double center_x, double center_y, double outer_radius,
                                                                 double inner_radius);

}  // namespace quelvar::academy
