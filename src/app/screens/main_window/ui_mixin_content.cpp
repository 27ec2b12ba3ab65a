// The content column: which mode's screen is shown.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void UIMixin::update_main_content_mode() {
    if (self().defer_startup_refresh("update_main_content_mode")) return;
    // awaiting main_window: nothing after the start-up batching; there is no mode screen
}

}  // namespace quelvar::app
