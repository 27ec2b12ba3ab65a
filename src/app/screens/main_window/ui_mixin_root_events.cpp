// The root window's first display starts the initial mode under the start-up cover.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void UIMixin::on_root_map() {
    QuelvarApp& app = self();
    if (app.main_window._root_initial_map_handled) return;
    app.main_window._root_initial_map_handled = true;
    app.after(0, [&app] { app._show_initial_mode_under_startup_cover(); });
}

}  // namespace quelvar::app
