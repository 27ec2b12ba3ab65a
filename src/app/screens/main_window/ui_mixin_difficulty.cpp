// The global difficulty list: filled and locked from the preset, the mode and the navigation
// locks; a pick switches the preset and redraws the active mode's screen.
#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "app/screens/main_window/menu_rules.h"
#include "app/screens/main_window/presenter_inputs.h"

namespace quelvar::app {

namespace mw = main_window;

bool UIMixin::_global_difficulty_nav_locked() const {
    const QuelvarApp& app = self();
    return mw::global_difficulty_nav_locked(mw::spin_animations_of(app), mw::overlay_gate_of(app));
}

void UIMixin::refresh_global_difficulty_dropdown(std::optional<bool> navigation_locked) {
    QuelvarApp& app = self();
    mw::MainWindowPresenter* presenter = app.main_window.presenter.get();
    if (!presenter || !presenter->built()) return;
    // Two separate locks reach the list: the context's, which comes with the preset it holds to,
    // and the navigation's, which the caller may give.
    const auto [locked, preset] = app.is_preset_locked_for_context();
    mw::DifficultyListState state;
    state.context_locked = locked;
    state.context_preset = preset;
    // An explicit false is kept and unlocks navigation; only an empty argument takes the computed
    // lock. value_or evaluates its argument either way, so the spins and the overlay gate are read
    // on every call.
    state.navigation_locked = navigation_locked.value_or(_global_difficulty_nav_locked());
    presenter->show_difficulty_list(mw::difficulty_list(state, mw::translator(app)));
}

void UIMixin::_on_global_difficulty_change(int chosen_index) {
    QuelvarApp& app = self();
    mw::MainWindowPresenter* presenter = app.main_window.presenter.get();
    if (!presenter) return;
    mw::DifficultyPick pick;
    pick.chosen_index = chosen_index;
    // The ids come from the presenter, so that the index is matched to a row and not to its label.
    pick.preset_ids = presenter->difficulty_preset_ids();
    pick.context_locked = app.is_preset_locked_for_context().first;
    pick.selected_preset = app.progress.selected_preset;
    const mw::DifficultyChange change = mw::difficulty_change(pick);
    // A pick that switches nothing still refills the list, so it shows the preset in force and not
    // the row just clicked.
    if (!change.switch_preset) {
        refresh_global_difficulty_dropdown();
        return;
    }
    // The flag is up only while select_preset runs and comes down on both ways out; without the
    // catch, a throw would leave it set for every later call. It is down again before the redraw
    // below.
    app.main_window._tournament_refresh_suspended = true;
    try {
        app.select_preset(change.preset_id, true);
    } catch (...) {
        app.main_window._tournament_refresh_suspended = false;
        throw;
    }
    app.main_window._tournament_refresh_suspended = false;
    refresh_active_mode_frame_for_difficulty();
    // Last, since the preset and the context lock it reads may have changed with the switch.
    refresh_global_difficulty_dropdown();
}

void UIMixin::refresh_active_mode_frame_for_difficulty() {
    QuelvarApp& app = self();
    switch (mw::difficulty_redraw_target(app.tournament.main_menu_mode)) {
        case mw::DifficultyRedraw::high_stakes:
            // The state is refreshed before the screen is forced to redraw, so the redraw finds
            // the new preset's values. Marking the screen dirty as well covers a hidden one, which
            // redraws when next shown.
            app.refresh_high_stakes_shell_state();
            custom_tk_dirty("high_stakes") = true;
            refresh_custom_tk_high_stakes_frame(true);
            break;
        case mw::DifficultyRedraw::knockout:
            custom_tk_dirty("knockout") = true;
            refresh_custom_tk_knockout_frame(true);
            break;
        case mw::DifficultyRedraw::tournament:
            custom_tk_dirty("tournament") = true;
            refresh_custom_tk_tournament_frame(true);
            break;
        case mw::DifficultyRedraw::academy:
            app.refresh_academy_state();
            break;
        case mw::DifficultyRedraw::none:
            break;
    }
}

}  // namespace quelvar::app
