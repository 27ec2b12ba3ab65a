#pragma once
// The overlay set-up gate.
#include <string>

#include <QPointer>
#include <QTimer>

#include "app/hub/observable.h"

namespace quelvar::app::state {

struct OverlaySetup {
    Observable<std::string> check_overlay_status;
    std::string check_overlay_status_key;
    bool check_overlay_setup_saved = false;
    bool check_overlay_gate_active = false;
    bool check_overlay_launch_active = false;
    // The pending poll of a running set-up session; empty while none is pending.
    QPointer<QTimer> _check_overlay_after_id;
};

}  // namespace quelvar::app::state
