// The menu column's refreshes.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void UIMixin::on_name_change() {
    // awaiting main_window: nothing; there is no nickname field
}

void UIMixin::update_main_menu_buttons() {
    if (self().defer_startup_refresh("update_main_menu_buttons")) return;
    // awaiting main_window: nothing after the start-up batching; there are no main-menu buttons
}

void UIMixin::refresh_global_difficulty_dropdown(std::optional<bool>) {
    // awaiting main_window: nothing; there is no difficulty selector
}

}  // namespace quelvar::app
