/*
 * Turns one gathered input into the row's decision: which buttons stand in it, which are enabled
 * and whether the warning shows. Solo play, a co-op participant and the co-op organizer each have
 * their own conditions, built on a shared idle check and a complete draw. The look functions then
 * map each enabled state to colours. Nothing here keeps state or reaches the hub, so the same
 * input gives the same row.
 */
#include "app/screens/tournament/action_row_rules.h"
#include "app/screens/tournament/colour_token.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::tournament {

namespace {

namespace theme = ui::theme;

constexpr std::array<std::string_view, 4> SELECTION_KEYS = {"car", "track", "weather", "sun"};

bool drawn(const ordered_json& selection, std::string_view key) {
    return selection.is_object() && values::is_truthy(values::member(selection, key));
}

// A missing progress object, or a value that does not convert to a whole number, counts as 0,
// which the stage check below reads as unknown.
std::int64_t whole_or_zero(const ordered_json& progress, std::string_view key) {
    if (!progress.is_object()) return 0;
    return values::to_int(values::member(progress, key)).value_or(0);
}


}  // namespace

bool selection_complete(const ordered_json& current_selection) {
    return std::all_of(SELECTION_KEYS.begin(), SELECTION_KEYS.end(),
                       [&](std::string_view key) { return drawn(current_selection, key); });
}

// The sun is left out on purpose of the check: with car, track and weather drawn but no sun, the
// warning can already show while selection_complete still holds back the start.
bool warning_selection_drawn(const ordered_json& current_selection) {
    return drawn(current_selection, "car") && drawn(current_selection, "track") && drawn(current_selection, "weather");
}

// Accepts both entry forms: [{"nickname": "P1"}] and ["P1"] each give "P1". An empty list, a null
// nickname or a falsy bare entry gives an empty string, which callers take as no name.
std::string first_participant_name(const ordered_json& coop_progress) {
    if (!coop_progress.is_object()) return {};
    const ordered_json& participants = values::member(coop_progress, "participants");
    if (!participants.is_array() || participants.empty()) return {};
    const ordered_json& first = participants.front();
    if (first.is_object()) {
        const ordered_json& nickname = values::member(first, "nickname");
        return nickname.is_null() ? std::string() : values::to_text(nickname);
    }
    // A bare entry is the name itself.
    return values::is_truthy(first) ? values::to_text(first) : std::string();
}

ActionRowDecision decide_action_row(const ActionRowInput& in) {
    ActionRowDecision out;
    const bool launch_pending = in.pending_stage_start || in.prelaunch_steam_check_in_progress;
    // Nothing may be under way: no race awaited, no spin running and no launch being prepared.
    // Each enabled state below depends on this, directly or through spins_left_to_roll.
    const bool idle = !in.awaiting_race_result && !in.spin_animation_active && !launch_pending;
    // Four matches the number of SELECTION_KEYS: with each slot locked a roll would have nothing
    // to change.
    const bool all_slots_locked = in.joker_locked_slots.is_array() && in.joker_locked_slots.size() >= 4;
    const bool has_selection = selection_complete(in.current_selection);
    // Null for a mode that is not known; the organizer's and the solo start then stay disabled,
    // and the null test also guards max_spins below.
    const config::SpinMode* mode = config::find_spin_mode(in.spin_mode);
    const bool spins_left_to_roll = in.tournament_started && idle && in.remaining_spins > 0 && !all_slots_locked;

    if (in.coop_mode_active) {
        const bool is_participant = in.coop_role == "participant";
        const ordered_json& progress = in.coop_progress;
        out.roll_enabled = !is_participant && spins_left_to_roll;
        bool organizer_raced = false;
        if (is_participant) {
            // A participant does not spin, so the start asks for the racing phase and a complete
            // draw instead of spins made.
            out.start_enabled = in.coop_phase == "racing" && has_selection && in.content_scan_ok && idle;
        } else {
            std::string organizer_name = first_participant_name(progress);
            if (organizer_name.empty()) organizer_name = in.local_nickname;
            const ordered_json& stage_results = values::member(progress, "current_stage_results");
            // The stage's results are keyed by name, so an entry under the organizer's name means
            // that race is done. Without a name this stays false.
            organizer_raced = !organizer_name.empty() && stage_results.is_object() && stage_results.contains(organizer_name);
            // Every spin of the stage made: the organizer's draw is the one the stage code sends.
            const bool stage_has_spin_result = mode != nullptr && in.remaining_spins == 0;
            // An organizer who already has a result for the stage cannot start it a second time.
            out.start_enabled = in.coop_phase == "tournament" && in.tournament_started && has_selection &&
                                in.content_scan_ok && idle && stage_has_spin_result && !organizer_raced;
        }
        const std::int64_t stage_count = whole_or_zero(progress, "stage_count");
        const std::int64_t current_stage = whole_or_zero(progress, "current_stage");
        // With 3 stages, stage 3 is the last and stage 2 is not. A count of 0 never makes a last
        // stage, even though the current stage is then 0 as well.
        const bool on_last_stage = stage_count > 0 && current_stage >= stage_count;
        if (is_participant) {
            out.next_stage_enabled = in.participant_ready_to_finish && idle;
            // A participant who is ready to finish gets the finish wording even when the stage
            // numbers do not show the last stage.
            out.is_last_stage = on_last_stage || in.participant_ready_to_finish;
        } else {
            const bool all_in = progress.is_object() && in.all_results_received;
            out.is_last_stage = on_last_stage;
            // On the last stage the organizer's own result is enough to finish; on earlier stages
            // all results must be in.
            const bool organizer_can_finish = on_last_stage && organizer_raced;
            out.next_stage_enabled = in.coop_role == "organizer" && in.coop_phase == "tournament" &&
                                     (all_in || organizer_can_finish) && idle;
        }
    } else {
        out.roll_enabled = spins_left_to_roll;
        // Builds on roll_enabled, so it must follow the line above: a joker needs a spin still to
        // come, and a complete draw to keep slots from.
        out.joker_enabled = in.spin_mode == "joker" && out.roll_enabled && in.joker_available_count > 0 && has_selection;
        // One spin is enough in solo play: with max_spins 3, the start opens at 2 remaining, while
        // the co-op organizer must reach 0.
        const bool stage_has_spin_result = mode != nullptr && in.remaining_spins < mode->max_spins;
        out.start_enabled = in.tournament_started && has_selection && idle && stage_has_spin_result;
    }

    out.selection_has_issues = warning_selection_drawn(in.current_selection) && in.selection_content_issues;
    // A failed content scan matters only to a player whose phase leads to a start: the participant
    // while racing, the organizer during the tournament.
    const bool coop_scan_matters = (in.coop_role == "participant" && in.coop_phase == "racing") ||
                                   (in.coop_role == "organizer" && in.coop_phase == "tournament");
    out.show_warn = out.selection_has_issues || (in.coop_mode_active && !in.content_scan_ok && coop_scan_matters);

    // An edit takes over the whole row, so even a warning that is due stays out until the edit
    // ends.
    if (in.edit_mode_active) {
        out.packed = {ActionButton::edit_save, ActionButton::edit_cancel};
    } else {
        // Co-op has no joker button; next stage takes its place at the front of the row.
        out.packed = {in.coop_mode_active ? ActionButton::next_stage : ActionButton::joker, ActionButton::roll,
                      ActionButton::start_race};
        if (out.show_warn) out.packed.push_back(ActionButton::missing_content);
    }
    return out;
}

ActionButtonLook joker_look(bool enabled) {
    if (enabled) return {true, token(theme::BTN_BLUE), token(theme::BTN_BLUE_HOVER), "white", {}};
    return {false, token(theme::BTN_DISABLED), token(theme::BTN_DISABLED), "white", {}};
}

// The roll and start buttons' text keeps the look's default colour.
ActionButtonLook roll_look(bool enabled) {
    return {enabled, token(enabled ? theme::BTN_BLUE : theme::BTN_DISABLED), token(theme::BTN_BLUE_HOVER),
            token(theme::TEXT), {}};
}

ActionButtonLook start_look(bool enabled) {
    if (enabled) return {true, token(theme::GREEN), token(theme::GREEN_HOVER), token(theme::TEXT), {}};
    return {false, token(theme::BTN_DISABLED), token(theme::BTN_DISABLED), token(theme::TEXT), {}};
}

// The last stage decides the wording, whether the button is enabled or not, so a disabled button
// already reads as finish. Only this look sets a text_key.
ActionButtonLook next_stage_look(bool is_last_stage, bool enabled) {
    if (is_last_stage) {
        return {enabled, token(enabled ? theme::BTN_BLUE : theme::BTN_DISABLED), token(theme::BTN_BLUE_HOVER), "white",
                "btn_coop_finish"};
    }
    if (enabled) return {true, token(theme::ACCENT), token(theme::ACCENT_HOVER), "black", "btn_coop_next_stage"};
    return {false, token(theme::BTN_DISABLED), token(theme::ACCENT_HOVER), "white", "btn_coop_next_stage"};
}

ActionButtonLook edit_save_look() { return {true, token(theme::GREEN), token(theme::GREEN_HOVER), "white", {}}; }

ActionButtonLook edit_cancel_look() {
    return {true, token(theme::BTN_GRAY), token(theme::BTN_GRAY_HOVER), token(theme::TEXT), {}};
}

}  // namespace quelvar::app::tournament
