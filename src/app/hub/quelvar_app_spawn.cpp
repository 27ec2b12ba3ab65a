// Starting the game through the direct launcher and turning its answer into what the player sees.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

bool QuelvarApp::spawn_ac_process(std::string_view, const ordered_json&) { return false; }
bool QuelvarApp::start_ac_process() { return false; }
bool QuelvarApp::_pump_events(double) { return false; }
void QuelvarApp::_dismiss_interstitial_overlay() {}

}  // namespace quelvar::app
