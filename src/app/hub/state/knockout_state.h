#pragma once
// The knockout screen's spin, its gold layer's overlay and its preview images.
#include <map>
#include <string>

#include <QPixmap>

namespace quelvar::app::state {

struct KnockoutView {
    bool knockout_spin_animation_active = false;
    // Whether the gold layer may be played, and the message its overlay shows when not.
    bool knockout_gold_shell_playable = true;
    std::string knockout_gold_overlay_message;
    std::map<std::string, QPixmap> knockout_preview_images;
};

}  // namespace quelvar::app::state
