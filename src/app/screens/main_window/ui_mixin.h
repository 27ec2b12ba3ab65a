#pragma once
// The main window's behaviour base of the hub: it holds no data; its methods live beside it,
// one file per concern (ui_mixin_<concern>.cpp). The widgets are the presenter's
// (main_window_presenter.h); the decisions are the rules' (*_rules.h).
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/hub/hub_access.h"

class QWidget;

namespace quelvar::app {

// The main window: widgets, localization pass, covers, menu, mode screens and their switch.
class UIMixin : public HubAccess<UIMixin> {
public:
    // ---------------------------------------------------------------- texts
    // The text of `key` in the current locale, else the default locale, else English, else the
    // key; "{name}" placeholders filled from `fields`. Reads published tables only, so any
    // thread may call it.
    std::string tr(std::string_view key, const std::map<std::string, std::string>& fields = {}) const;
    // Re-texts the whole window in the current language and has every screen redrawn or marked
    // dirty. Every step runs on its own: one that fails is logged and the others still run.
    void apply_localization();
    // After the content list changed: reloaded, co-op left when it is no longer allowed, and
    // the screens that show drawn content refreshed.
    void refresh_after_whitelist_change();
    // Keeps the nickname as typed on one line of at most 30 code points.
    void on_name_change();
    // "main_menu_<mode>"; the achievements button carries its progress.
    std::string get_main_menu_button_text(std::string_view mode_id) const;
    // The spin and joker buttons' captions with their counters.
    std::string get_roll_button_text() const;
    std::string get_joker_button_text() const;

    // ---------------------------------------------------------------- building the window
    void setup_ui();
    // The entry points of the selection code for the tournament's preview slots.
    void reset_preview_placeholders();
    void update_previews();

    // ---------------------------------------------------------------- the menu column
    // Idempotent: a call with nothing changed sets no widget. Batched during start-up.
    void update_main_menu_buttons();
    // `navigation_locked` empty: worked out from the spins and the overlay gate.
    void refresh_global_difficulty_dropdown(std::optional<bool> navigation_locked = std::nullopt);
    bool _global_difficulty_nav_locked() const;
    // The row the player picked in the difficulty list, by index (labels may repeat).
    void _on_global_difficulty_change(int chosen_index);
    void refresh_active_mode_frame_for_difficulty();
    // Refused silently while the overlay gate holds (the menu and content are applied again)
    // or a slot spin runs; otherwise the mode is stored, shown, followed up and saved.
    void select_main_menu_mode(const std::string& mode_id);
    void refresh_check_overlay_screen();

    // ---------------------------------------------------------------- the information dialogs
    void open_difficulty_info_dialog();
    void open_knockout_info_dialog();
    void open_custom_whitelist_info_dialog();
    // Nothing while the competition is not built in.
    void open_competition_info_dialog();
    void _maybe_show_competition_info_first_time();

    // ---------------------------------------------------------------- the root window
    // The first display of the window (once) has the initial mode shown under the start-up cover.
    void on_root_map();
    // Window events of the root itself, counted and logged (throttled) while high stakes is in play.
    // `type` is the event's type number; `geometry` its width, height, x and y when it has them.
    void on_root_window_event(int type, const std::optional<std::array<int, 4>>& geometry = std::nullopt);
    void log_throttled_ui_diagnostic(const std::string& name, std::string_view detail = {},
                                     double interval_seconds = 1.0);

    // ---------------------------------------------------------------- the covers
    // A frame in the window colour over the whole window with a centred loading text; lifts the
    // existing one instead when there is one.
    QWidget* show_startup_cover();
    // Safe to call any number of times.
    void hide_startup_cover();
    void _show_initial_mode_under_startup_cover();
    QWidget* show_mode_transition_cover();
    void schedule_mode_transition_cover_hide(std::function<void()> finish_callback = {}, int delay_ms = 140);
    void hide_mode_transition_cover(bool force = true, std::optional<int> token = std::nullopt);
    // Lays out and paints `screen_id`'s screen under the cover now; nothing the player does is
    // handled meanwhile.
    void force_mode_transition_redraw_under_cover(std::string_view screen_id = {});

    // ---------------------------------------------------------------- the mode screens
    // Screens by id: the six modes' and "check_overlay". Each slot is set up by setup_ui, and
    // its widgets built once, when first needed.
    void initialize_custom_tk_frame(std::string_view screen_id);
    // The screen's frame, built and stacked now if it is not yet; null when the screen is
    // unavailable or its build failed (logged, the mode keeps the placeholder page). Every reader
    // of a screen's widgets comes through here.
    QWidget* ensure_custom_tk_frame(std::string_view screen_id);
    // Available: built, or to be built when first needed.
    bool is_custom_tk_active(std::string_view screen_id) const;
    void hide_custom_tk_frame(std::string_view screen_id);
    void show_custom_tk_frame(std::string_view screen_id);
    // A visible screen redraws (when forced or dirty); a hidden one is only marked dirty.
    void refresh_custom_tk_frame(std::string_view screen_id, bool force = false,
                             const nlohmann::ordered_json* context = nullptr);
    bool& custom_tk_dirty(std::string_view screen_id);
    // Puts the right screen on top for the mode and the overlay gate. Batched during start-up,
    // where the first display of the window does it.
    void update_main_content_mode();

    bool is_custom_tk_tournament_active() const { return is_custom_tk_active("tournament"); }
    bool is_custom_tk_competition_active() const { return is_custom_tk_active("competition"); }
    bool is_custom_tk_achievements_active() const { return is_custom_tk_active("achievements"); }
    bool is_custom_tk_academy_active() const { return is_custom_tk_active("academy"); }
    bool is_custom_tk_high_stakes_active() const { return is_custom_tk_active("high_stakes"); }
    bool is_custom_tk_knockout_active() const { return is_custom_tk_active("knockout"); }
    bool is_custom_tk_check_overlay_active() const { return is_custom_tk_active("check_overlay"); }
    void refresh_custom_tk_tournament_frame(bool force = false) { refresh_custom_tk_frame("tournament", force); }
    void refresh_custom_tk_achievements_frame(bool force = false) { refresh_custom_tk_frame("achievements", force); }
    void refresh_custom_tk_high_stakes_frame(bool force = false) { refresh_custom_tk_frame("high_stakes", force); }
    void refresh_custom_tk_knockout_frame(bool force = false) { refresh_custom_tk_frame("knockout", force); }
    // One section ("leaderboard", "status", "summary", "submission", "buttons", "user") of a shown
    // screen, leaving its dirty flag; any other scope redraws it whole. Hidden: marked dirty.
    void refresh_custom_tk_competition_frame(std::string_view scope = "all", bool force = false);
    void refresh_custom_tk_academy_frame(const nlohmann::ordered_json* context = nullptr, bool force = false) {
        refresh_custom_tk_frame("academy", force, context);
    }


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
