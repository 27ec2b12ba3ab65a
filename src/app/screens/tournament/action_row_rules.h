#pragma once
// The decisions of the tournament screen's action row: which buttons it packs and in which
// order (solo, co-op, edit), which of them can be pressed and how they look, and when the content
// warning shows. Free functions over a plain record of what the hub holds; the presenter gathers
// it and applies the answer. The exclusion toggles and the reset button belong to the slots and
// the status panel, which decide them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::app::tournament {

using ordered_json = nlohmann::ordered_json;

// The hub's fields and answers the row reads, each with the default an unset field reads as.
struct ActionRowInput {
    bool tournament_started = false;
    bool awaiting_race_result = false;
    bool spin_animation_active = false;
    bool pending_stage_start = false;
    bool prelaunch_steam_check_in_progress = false;
    bool coop_mode_active = false;
    // get_coop_role / get_coop_phase, asked only in co-op; empty in solo.
    std::string coop_role;
    std::string coop_phase;
    ordered_json coop_progress;  // anything but a record: no co-op session
    ordered_json joker_locked_slots = ordered_json::array();
    ordered_json joker_committed_slots = ordered_json::array();
    std::int64_t remaining_spins = 0;
    ordered_json current_selection = ordered_json::object();
    std::string spin_mode;
    bool joker_panel_active = false;
    bool content_scan_ok = true;
    // get_joker_available_count (solo).
    std::int64_t joker_available_count = 0;
    // get_local_nickname, needed only when the roster's first entry has no name.
    std::string local_nickname;
    // is_coop_participant_ready_to_finish (participant) and coop_all_results_received (organizer).
    bool participant_ready_to_finish = false;
    bool all_results_received = false;
    // get_selection_content_issues gave a non-empty list; asked only when car, track and weather
    // are drawn (warning_selection_drawn).
    bool selection_content_issues = false;
    // is_custom_whitelist(get_whitelist_mode()).
    bool custom_whitelist_mode = false;
    bool edit_mode_active = false;
};

enum class ActionButton { joker, next_stage, roll, start_race, edit_save, edit_cancel, missing_content };

// A button's look: theme tokens (or "white"/"black"), and whether it can be pressed.
struct ActionButtonLook {
    bool enabled = true;
    std::string fill;
    std::string hover;
    std::string text_color;
    std::string text_key;  // the next-stage button's caption key; empty for the others
    bool operator==(const ActionButtonLook&) const = default;
};

struct ActionRowDecision {
    std::vector<ActionButton> packed;  // left to right
    bool joker_enabled = false;
    bool roll_enabled = false;
    bool start_enabled = false;
    bool next_stage_enabled = false;
    bool is_last_stage = false;  // the next-stage button in its finish form
    bool selection_has_issues = false;  // what the warning's click works from
    bool show_warn = false;
    bool operator==(const ActionRowDecision&) const = default;
};

// Every value of `current_selection` under "car", "track", "weather" and "sun" drawn (truthy).
bool selection_complete(const ordered_json& current_selection);
// Car, track and weather drawn: the content warning looks at the selection only then.
bool warning_selection_drawn(const ordered_json& current_selection);
// The organizer's own name as the roster's first entry gives it; empty when it has none (the
// presenter then asks for the local nickname).
std::string first_participant_name(const ordered_json& coop_progress);

ActionRowDecision decide_action_row(const ActionRowInput& input);

// The looks of the tables: joker, roll, start, next stage / finish, and the edit buttons.
ActionButtonLook joker_look(bool enabled);
ActionButtonLook roll_look(bool enabled);
ActionButtonLook start_look(bool enabled);
ActionButtonLook next_stage_look(bool is_last_stage, bool enabled);
ActionButtonLook edit_save_look();
ActionButtonLook edit_cancel_look();

}  // namespace quelvar::app::tournament
