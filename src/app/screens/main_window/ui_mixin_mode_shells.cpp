// What the knockout, high-stakes and achievements screens are told by the main window: their
// dirty-and-refresh updaters, the knockout gold layer's overlay, and the captions of the knockout
// spin button and the high-stakes club button.
#include <functional>
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/caption_rules.h"
#include "core/values.h"

namespace quelvar::app {

namespace mw = main_window;

namespace {

// A mode screen's model changed: it redraws now when shown, else when next shown; the menu
// follows, since a mode's progress shows there too.
void refresh_mode_screen(QuelvarApp& app, bool& dirty, const std::function<void(bool force)>& refresh) {
    dirty = true;
    if (refresh) refresh(true);
    app.update_main_menu_buttons();
}

}  // namespace

void UIMixin::update_high_stakes_shell() {
    QuelvarApp& app = self();
    refresh_mode_screen(app, app.mode_screens.custom_tk_high_stakes_dirty,
                        app.mode_screens.refresh_custom_tk_high_stakes_frame);
}

void UIMixin::refresh_achievements_state() {
    QuelvarApp& app = self();
    refresh_mode_screen(app, app.mode_screens.custom_tk_achievements_dirty,
                        app.mode_screens.refresh_custom_tk_achievements_frame);
}

void UIMixin::update_knockout_test_shell() {
    QuelvarApp& app = self();
    refresh_knockout_gold_overlay_state();
    refresh_mode_screen(app, app.mode_screens.custom_tk_knockout_dirty, app.mode_screens.refresh_custom_tk_knockout_frame);
}

void UIMixin::refresh_knockout_gold_overlay_state(std::optional<bool> is_gold_layer) {
    QuelvarApp& app = self();
    mw::KnockoutGoldOverlayState state;
    state.is_gold_layer = is_gold_layer;
    if (!is_gold_layer) state.current_knockout_layer_id = app.get_current_knockout_layer_id();
    state.knockout_gold_enabled = app.get_knockout_gold_enabled();
    const mw::KnockoutGoldOverlay overlay = mw::knockout_gold_overlay(state);
    app.knockout.knockout_gold_shell_playable = overlay.knockout_gold_shell_playable;
    app.knockout.knockout_gold_overlay_message = overlay.message_key.empty() ? std::string() : tr(overlay.message_key);
}

std::string UIMixin::get_knockout_spin_button_text() const {
    const QuelvarApp& app = self();
    const ordered_json progress = app.get_knockout_progress_for_layer().first;
    const auto flag = [&progress](const char* key) { return values::is_truthy(progress.value(key, ordered_json())); };
    mw::KnockoutSpinCaptionState state;
    state.tournament_active = flag("tournament_active");
    state.tournament_finished = flag("tournament_finished");
    state.remaining_spins = progress.value("remaining_spins", ordered_json());
    state.knockout_spin_charges = app.get_knockout_spin_charges();
    return mw::knockout_spin_button_text(state, [this](std::string_view key) { return tr(key); });
}

std::string UIMixin::get_high_stakes_gold_club_button_text() const {
    const QuelvarApp& app = self();
    mw::GoldClubCaptionState state;
    state.high_stakes_active_layer = app.high_stakes.high_stakes_active_layer;
    state.high_stakes_gold_club_locked = app.high_stakes.high_stakes_gold_club_locked;
    // The label stays unset until the high-stakes shell first writes one.
    if (const std::string& shown = app.high_stakes.high_stakes_club_button_display.get(); !shown.empty())
        state.high_stakes_club_button_display = shown;
    return mw::high_stakes_gold_club_button_text(state, [this](std::string_view key) { return tr(key); });
}

}  // namespace quelvar::app
