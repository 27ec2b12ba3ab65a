#include "ui/widgets/themed_button.h"

#include <QMouseEvent>

#include "ui/sound.h"

namespace quelvar::ui {
namespace {

// A primary-button release over a pressed button is the moment Qt activates it; the sound
// comes first, like the press feedback it stands for.
template <typename Button>
void click_on_mouse_activation(Button& button, const QMouseEvent* event, bool suppressed, bool hit) {
    if (event->button() == Qt::LeftButton && button.isEnabled() && button.isDown() && hit) {
        play_button_click_sound(suppressed);
    }
}

}  // namespace

void ThemedButton::mouseReleaseEvent(QMouseEvent* event) {
    click_on_mouse_activation(*this, event, suppress_click_sound_, hitButton(event->position().toPoint()));
    QPushButton::mouseReleaseEvent(event);
}

void ThemedSwitch::mouseReleaseEvent(QMouseEvent* event) {
    click_on_mouse_activation(*this, event, suppress_click_sound_, hitButton(event->position().toPoint()));
    QCheckBox::mouseReleaseEvent(event);
}

}  // namespace quelvar::ui
