#pragma once
// The rules' input records filled from hub state, one place for every caller.
#include "app/screens/main_window/content_switch_rules.h"
#include "app/screens/main_window/main_window_rules.h"
#include "app/screens/main_window/menu_rules.h"

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::app::main_window {

Translate translator(const QuelvarApp& app);
SpinAnimations spin_animations_of(const QuelvarApp& app);
OverlayGateState overlay_gate_of(const QuelvarApp& app);
MainMenuState main_menu_state_of(const QuelvarApp& app);
ContentSwitchState content_switch_state_of(const QuelvarApp& app);

}  // namespace quelvar::app::main_window
