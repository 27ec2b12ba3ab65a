#include "ui/widgets/themed_button.h"

#include "ui/foundation/sound.h"

namespace quelvar::ui {

void click_on_mouse_activation(const QAbstractButton& button, const QMouseEvent& event, bool suppressed, bool hit) {
    if (event.button() == Qt::LeftButton && button.isEnabled() && button.isDown() && hit) {
        play_button_click_sound(suppressed);
    }
}

}  // namespace quelvar::ui
