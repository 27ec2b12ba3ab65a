#pragma once
// The knockout mode's activities on the hub: the spin and the layer it began on, the gold
// layer's overlay, the layer switch's cover and the screen operations it uses, and the preview
// images.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QPixmap>

namespace quelvar::app::state {

// What the knockout screen offers the layer switch; an operation left empty is skipped.
struct KnockoutScreenOperations {
    // Lays the layer-switch cover over the screen and raises it (again after the switch's redraw).
    std::function<void()> show_layer_transition_cover;
    std::function<void()> raise_layer_transition_cover;
    std::function<void()> hide_layer_transition_cover;
    std::function<void()> hide_gold_overlay;
};

struct KnockoutView {
    bool knockout_spin_animation_active = false;
    // The layer ("silver" or "gold") the running spin began on: its end stores there.
    std::optional<std::string> knockout_spin_layer;
    // Whether the gold layer may be played, and the message its overlay shows when not.
    bool knockout_gold_shell_playable = true;
    std::string knockout_gold_overlay_message;
    // From the gold-to-silver switch until its cover goes 120 ms later.
    bool _custom_tk_knockout_layer_transition_active = false;
    // None until the knockout screen is built.
    std::optional<KnockoutScreenOperations> knockout_screen;
    std::map<std::string, QPixmap> knockout_preview_images;
};

}  // namespace quelvar::app::state
