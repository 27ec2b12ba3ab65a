#pragma once
// Refreshes of the mode screens that the hub calls only when a screen has registered them (the
// screens are built later): an empty slot is skipped. The dirty flags say which screen runs its
// full refresh before it is next shown.
#include <functional>

namespace quelvar::app::state {

struct ModeScreens {
    std::function<void()> update_previews;
    std::function<void(bool force)> refresh_custom_tk_knockout_frame;
    std::function<void(bool force)> refresh_custom_tk_high_stakes_frame;
    std::function<void()> update_high_stakes_previews;
    bool custom_tk_knockout_dirty = true;
    bool custom_tk_high_stakes_dirty = true;
};

}  // namespace quelvar::app::state
