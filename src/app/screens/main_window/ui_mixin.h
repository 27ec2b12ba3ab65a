#pragma once
// The main window's behaviour base of the hub: it holds no data; its methods live beside it,
// one file per concern (ui_mixin_<concern>.cpp).
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/hub/hub_access.h"

class QWidget;

namespace quelvar::app {

// The main window: widgets, localization pass, start-up cover, main-menu refreshes.
class UIMixin : public HubAccess<UIMixin> {
public:
    // The text of `key` in the current locale, else the default locale, else English, else the
    // key; "{name}" placeholders filled from `fields`. Reads published tables only, so any
    // thread may call it.
    std::string tr(std::string_view key, const std::map<std::string, std::string>& fields = {}) const;

    // Builds the main window's widgets.
    void setup_ui();
    // Re-texts the visible window in the current locale.
    void apply_localization();
    // A frame in the background colour over the whole window with a centred loading text;
    // lifts the existing one instead when there is one.
    QWidget* show_startup_cover();
    // Safe to call any number of times.
    void hide_startup_cover();
    void _show_initial_mode_under_startup_cover();
    // The root window has been shown: the first time, the initial mode is shown.
    void on_root_map();
    // Nickname normalisation while typing.
    void on_name_change();
    // Batched during start-up, like the other screen refreshes.
    void update_main_content_mode();
    void update_main_menu_buttons();
    // `navigation_locked` empty: worked out from the spins and the overlay gate.
    void refresh_global_difficulty_dropdown(std::optional<bool> navigation_locked = std::nullopt);

    // ---------------------------------------------------------------- preset, spin mode and jokers
    // Each refuses silently while its guard holds (nothing changes, nothing is saved); a change
    // the player made ends with the career saved.
    // `manual` is what the callers pass; it changes nothing.
    void select_preset(std::string_view preset_id, bool manual = false);
    // A finished tournament: a valid spin mode with its full spins and charges, no jokers.
    // Neither refreshes nor saves.
    void clear_spin_state();
    // A stage starting afresh: its spins, an empty draw, no jokers; the tournament's charges
    // stay. Neither refreshes nor saves.
    void reset_stage_spins();
    void clear_joker_selection();
    void select_spin_mode(std::string_view mode);
    // The joker button: opens the selection, or closes it dropping the locks no spin paid for.
    void activate_joker();
    // A click on a preview slot ("Time", "Weather", "Track", "Car") while the selection is open.
    void toggle_save_slot(std::string_view slot_name);

    // ---------------------------------------------------------------- view-state updaters
    // Each marks its screen dirty and forces its refresh: a hidden screen redraws when next shown.
    void update_save_buttons();
    void update_start_tournament_button();
    void update_start_race_visibility();
    void update_score_table();
    void update_tournament_side_panel_visibility();
    // The save buttons, the start button and the start-race visibility, in that order.
    void update_spin_buttons();
    void update_high_stakes_shell();
    void refresh_achievements_state();
    void update_knockout_test_shell();
    // Nothing before the window has built its tab bar.
    void refresh_mode_tab_bar();
    // The side panel's switch; the choice is not saved.
    void toggle_tournament_side_panel_mode();
    // None: from the current knockout layer.
    void refresh_knockout_gold_overlay_state(std::optional<bool> is_gold_layer = std::nullopt);
    std::string get_knockout_spin_button_text() const;
    std::string get_high_stakes_gold_club_button_text() const;

    // ---------------------------------------------------------------- leaderboards
    // The local leaderboard follows a running tournament's spin mode.
    void sync_leaderboard_notebook();
    // Refused during a tournament; not saved.
    void select_leaderboard_mode(std::string_view mode);
    void on_leaderboard_tab_changed();
    void sync_competition_leaderboard_notebook();
    void sync_competition_section_notebook();
    void update_competition_section_layout();
    void update_competition_view_buttons();
    void update_competition_mode_buttons();
    void update_competition_summary();
    // "all" or "trusted"; anything else changes and saves nothing.
    void select_competition_leaderboard_view(std::string_view view_id);
    // A spin mode; anything else changes and saves nothing.
    void select_competition_leaderboard_mode(std::string_view mode_id);

    // ---------------------------------------------------------------- weather mode
    // Without the weather mod only "default" can be in force; an open settings dialog re-syncs.
    void update_weather_mode_buttons();
    // The settings dialog's choice: recorded, the content re-checked, the stored draws moved to
    // the new mode, saved. Without the mod "default" stays and nothing is saved.
    void select_weather_mode(std::string_view mode);
};

}  // namespace quelvar::app
