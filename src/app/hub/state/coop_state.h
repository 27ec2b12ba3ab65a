#pragma once
// The co-op tournament's session choices.
#include <string>

namespace quelvar::app::state {

struct Coop {
    bool coop_mode_active = false;
    int coop_player_count_selection = 2;
    std::string coop_result_view_player;
    std::string coop_side_panel_mode = "session";
};

}  // namespace quelvar::app::state
