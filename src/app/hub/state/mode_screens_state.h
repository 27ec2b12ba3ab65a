#pragma once
// Refreshes of the mode screens that the hub calls only when a screen has registered them (the
// screens are built later): an empty slot is skipped. The dirty flags say which screen runs its
// full refresh before it is next shown.
#include <functional>
#include <string_view>

namespace quelvar::app::state {

struct ModeScreens {
    std::function<void()> update_previews;
    std::function<void(bool force)> refresh_custom_tk_knockout_frame;
    std::function<void(bool force)> refresh_custom_tk_high_stakes_frame;
    std::function<void()> update_high_stakes_previews;
    std::function<void(bool force)> refresh_custom_tk_achievements_frame;
    // The whole competition screen (empty scope) or one section of it ("buttons", "summary").
    std::function<void(std::string_view scope, bool force)> refresh_custom_tk_competition_frame;
    // Registered once the window has built the mode tab bar.
    std::function<void()> refresh_mode_tab_bar;
    bool custom_tk_knockout_dirty = true;
    bool custom_tk_high_stakes_dirty = true;
    bool custom_tk_achievements_dirty = true;
};

}  // namespace quelvar::app::state
