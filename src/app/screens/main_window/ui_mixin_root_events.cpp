// The root window's events: its first display starts the initial mode under the start-up
// cover; while high stakes is in play its other events are counted and logged, throttled.
#include <QEvent>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"

namespace quelvar::app {

void UIMixin::on_root_map() {
    QuelvarApp& app = self();
    // The window answers its first display once it is built; a display before that (while the
    // constructor paints the cover) is taken up by the constructor after the build.
    if (!app.main_window.presenter || !app.main_window.presenter->built()) return;
    on_root_window_event(QEvent::Show);
    if (app.main_window._root_initial_map_handled) return;
    app.main_window._root_initial_map_handled = true;
    app.after(0, [&app] { app._show_initial_mode_under_startup_cover(); });
}

void UIMixin::on_root_window_event(int type, const std::optional<std::array<int, 4>>& geometry) {
    QuelvarApp& app = self();
    const bool high_stakes_in_play = app.tournament.main_menu_mode == "high_stakes" || app.main_window.screens["high_stakes"].visible;
    if (!high_stakes_in_play) return;
    std::string detail;
    if (geometry) {
        detail = "width=" + std::to_string((*geometry)[0]) + " height=" + std::to_string((*geometry)[1]) +
                 " x=" + std::to_string((*geometry)[2]) + " y=" + std::to_string((*geometry)[3]);
    }
    log_throttled_ui_diagnostic("root_" + std::to_string(type), detail);
}

void UIMixin::log_throttled_ui_diagnostic(const std::string& name, std::string_view detail, double interval_seconds) {
    if (auto* presenter = self().main_window.presenter.get()) presenter->diagnostics().log(name, detail, interval_seconds);
}

}  // namespace quelvar::app
