#pragma once
// The tournament state the main window changes for its controls: which requests to refuse, and
// the new values of the preset, spin-mode and joker operations, of the side panel's view, the
// leaderboard views and the weather mode. The hub applies the answer, refreshes and saves.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::app::main_window {

using ordered_json = nlohmann::ordered_json;

// A preset switch waits for a pending result and a running spin.
bool select_preset_refused(bool awaiting_race_result, bool spin_animation_active);

// ---------------------------------------------------------------- spin mode and spins

struct SpinModeChoice {
    bool awaiting_race_result = false;
    bool tournament_started = false;
    std::string selected_preset;
    std::string spin_mode;
    std::string mode;  // the requested spin mode
    std::int64_t joker_max_charges = 0;
};
struct SpinModeChange {
    std::string spin_mode;
    std::string selected_leaderboard_mode;
    std::int64_t joker_remaining = 0;
    bool operator==(const SpinModeChange&) const = default;
};
// Nothing once a tournament has started, while a result is pending, without a preset, or for the
// mode already in force (then nothing is saved either). The stage's spins are reset after it.
std::optional<SpinModeChange> select_spin_mode_change(const SpinModeChoice& choice);

struct SpinCountersState {
    bool coop_mode_active = false;
    std::string spin_mode;
    std::int64_t remaining_spins = 0;
    std::int64_t coop_spin_charges = 3;  // get_coop_spin_charges
    std::int64_t joker_max_charges = 0;  // the balance value "joker_max_charges"
};
struct SpinCounters {
    std::string spin_mode;
    std::int64_t remaining_spins = 0;
    std::int64_t joker_remaining = 0;
    bool operator==(const SpinCounters&) const = default;
};
// At the end of a tournament: co-op plays "triple"; a solo run keeps its mode when it is one.
SpinCounters cleared_spin_state(const SpinCountersState& state);
// A new stage's spins: the co-op charges, the mode's spins, or unchanged without a spin mode.
// The joker charges belong to the tournament and stay.
std::int64_t reset_stage_spin_count(const SpinCountersState& state);

// ---------------------------------------------------------------- the joker selection

struct JokerState {
    std::string spin_mode;
    bool awaiting_race_result = false;
    bool joker_panel_active = false;
    std::int64_t joker_remaining = 0;
    std::int64_t remaining_spins = 0;
    ordered_json joker_locked_slots = ordered_json::array();
    ordered_json joker_committed_slots = ordered_json::array();
    ordered_json current_selection = ordered_json::object();
};

enum class JokerPanelAction {
    nothing,
    open,
    close,  // uncommitted locks dropped, their charges free again
};
struct JokerPanelChange {
    JokerPanelAction action = JokerPanelAction::nothing;
    ordered_json joker_locked_slots = ordered_json::array();  // the locks afterwards
    bool operator==(const JokerPanelChange&) const = default;
};
// The joker button: opens the selection while a charge is free and a spin is left, closes it.
JokerPanelChange activate_joker_change(const JokerState& state);

enum class SlotToggleAction {
    nothing,    // refused: nothing changes and nothing is saved
    lock,       // reserves a charge
    unlock,
    no_charge,  // no charge free: nothing locked, yet the buttons refresh and the career saves
};
struct SlotToggleChange {
    SlotToggleAction action = SlotToggleAction::nothing;
    ordered_json joker_locked_slots = ordered_json::array();  // the locks afterwards
    bool operator==(const SlotToggleChange&) const = default;
};
// A click on a preview slot while the selection is open. Only a drawn slot can be kept, and a
// slot a spin has paid for stays kept: unlocking it would lose its charge.
SlotToggleChange toggle_save_slot_change(const JokerState& state, std::string_view slot_name);

// ---------------------------------------------------------------- the side panel

struct SidePanelModes {
    std::string tournament_side_panel_mode = "leaderboard";  // solo: "leaderboard" or "score_table"
    std::string coop_side_panel_mode = "session";            // co-op: "session" or "all_time"
    bool operator==(const SidePanelModes&) const = default;
};
// The side panel's switch flips the view of the current play; nothing during a spin.
std::optional<SidePanelModes> toggled_side_panel_modes(const SidePanelModes& modes, bool coop_mode_active,
                                                       bool spin_animation_active);

// ---------------------------------------------------------------- leaderboards and weather

// The local leaderboard follows a running tournament's spin mode; anything not a spin mode is
// "triple".
std::string synced_leaderboard_mode(bool tournament_started, std::string_view spin_mode,
                                    std::string_view selected_leaderboard_mode);
bool is_competition_leaderboard_view(std::string_view view_id);

struct WeatherModeChoice {
    bool spin_animation_active = false;
    bool has_mod_weather = false;
    std::string mode;
};
enum class WeatherModeAction {
    nothing,
    fall_back_to_default,  // no weather mod: "default" stays, the dialog re-syncs, nothing saved
    apply,                 // recorded, the content re-checked, drawn weathers migrated, saved
};
struct WeatherModeChange {
    WeatherModeAction action = WeatherModeAction::nothing;
    std::string weather_mode;
    std::string content_scan_trigger;  // "weather_mode_" + mode
    bool operator==(const WeatherModeChange&) const = default;
};
WeatherModeChange select_weather_mode_change(const WeatherModeChoice& choice);

}  // namespace quelvar::app::main_window
