#pragma once
// The co-op tournament's session choices, and where its codes are put.
#include <functional>
#include <string>

namespace quelvar::app::state {

struct Coop {
    bool coop_mode_active = false;
    int coop_player_count_selection = 2;
    std::string coop_result_view_player;
    std::string coop_side_panel_mode = "session";
    // Puts a code's text on the clipboard and answers whether it is there; empty: the system
    // clipboard. A test puts one here that refuses, as a clipboard held by another program does.
    std::function<bool(const std::string& text)> put_on_clipboard;
};

}  // namespace quelvar::app::state
