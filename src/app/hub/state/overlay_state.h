#pragma once
// The overlay set-up gate.
#include <string>

#include "app/hub/observable.h"

namespace quelvar::app::state {

struct OverlaySetup {
    Observable<std::string> check_overlay_status;
    std::string check_overlay_status_key;
    bool check_overlay_setup_saved = false;
    bool check_overlay_gate_active = false;
    bool check_overlay_launch_active = false;
};

}  // namespace quelvar::app::state
