// The two covers: the start-up cover over the whole window until the initial mode is drawn
// under it, and the transition cover over the content column during a mode switch.
#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "config/competition_gate.h"
#include "platform/freed_heap.h"

namespace quelvar::app {

namespace ui_mixin_covers {

// A start in the competition loads its board once the first screen is up, not inside the
// start-up stretch.
constexpr int COMPETITION_BOARD_LOAD_DELAY_MS = 120;

}  // namespace ui_mixin_covers

QWidget* UIMixin::show_startup_cover() {
    QuelvarApp& app = self();
    if (!app.main_window.presenter) return nullptr;
    return app.main_window.presenter->show_startup_cover();
}

void UIMixin::hide_startup_cover() {
    auto* presenter = self().main_window.presenter.get();
    if (!presenter || !presenter->startup_cover()) return;
    presenter->hide_startup_cover();
    // The start's work is done: what it allocated and freed on the way goes back to the system
    // once the uncovered window is drawn, not kept resident for the session.
    presenter->after(0, [] { platform::release_freed_heap(); });
}

void UIMixin::_show_initial_mode_under_startup_cover() {
    QuelvarApp& app = self();
    update_main_content_mode();
    if (config::competition_enabled() && app.tournament.main_menu_mode == "competition") {
        app.after(ui_mixin_covers::COMPETITION_BOARD_LOAD_DELAY_MS,
                  [&app] { app.load_competition_leaderboard_for_selected_view(); });
    }
    if (auto* presenter = app.main_window.presenter.get(); presenter && presenter->startup_cover_shown()) {
        presenter->raise_startup_cover();
        // Laid out and painted under the cover; nothing the player does is handled meanwhile.
        presenter->redraw_window();
        presenter->after(STARTUP_COVER_HIDE_DELAY_MS, [&app] { app.hide_startup_cover(); });
    }
}

QWidget* UIMixin::show_mode_transition_cover() {
    auto* presenter = self().main_window.presenter.get();
    if (!presenter) return nullptr;
    presenter->transition_cover().show();
    return presenter->cover_widget();
}

void UIMixin::schedule_mode_transition_cover_hide(std::function<void()> finish_callback, int delay_ms) {
    if (auto* presenter = self().main_window.presenter.get())
        presenter->transition_cover().schedule_hide(std::move(finish_callback), delay_ms);
}

void UIMixin::hide_mode_transition_cover(bool force, std::optional<int> token) {
    if (auto* presenter = self().main_window.presenter.get()) presenter->transition_cover().hide(force, token);
}

void UIMixin::force_mode_transition_redraw_under_cover(std::string_view screen_id) {
    if (auto* presenter = self().main_window.presenter.get()) presenter->redraw_under_cover(screen_id);
}

}  // namespace quelvar::app
