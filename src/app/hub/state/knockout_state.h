#pragma once
// The knockout screen's spin and preview images.
#include <map>
#include <string>

#include <QPixmap>

namespace quelvar::app::state {

struct KnockoutView {
    bool knockout_spin_animation_active = false;
    std::map<std::string, QPixmap> knockout_preview_images;
};

}  // namespace quelvar::app::state
