/*
 * Works out from a session record, and the role, phase and other values passed beside it, what a
 * co-op player can do next and which hint applies. Nothing is stored or changed, so each answer is
 * only as current as its arguments. The organizer's side is judged by matching roster nicknames
 * with result keys, the participant's by counting raced stages. coop_sync_code_available joins the
 * draw check with the results check, while coop_post_spin_step picks a step that
 * coop_post_spin_hint turns into a translation key.
 */
#include "services/modes/coop/coop_session_rules.h"

#include <array>

#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"

namespace quelvar::modes::coop {

namespace {

using values::member;

bool stands_as_organizer(std::string_view role) { return role != "participant"; }

std::string_view session_phase_or_setup(std::string_view phase) {
    return phase.empty() ? std::string_view("setup") : phase;
}

bool session_has_id(const ordered_json& session) { return !read_trimmed(session, "session_id").empty(); }

std::int64_t session_whole(const ordered_json& value) { return values::to_int(value).value_or(0); }

}  // namespace

bool coop_all_results_received(const ordered_json& session) {
    const ordered_json& participants = member(session, "participants");
    const ordered_json& results = member(session, "current_stage_results");
    // The empty roster needs its own test: the loop would run zero times and report every result
    // as received.
    if (!participants.is_array() || participants.empty() || !results.is_object()) return false;
    for (const ordered_json& participant : participants) {
        // Only the key's presence counts, not the value under it. Nicknames are compared as
        // stored, untrimmed, and results of names outside the roster are ignored.
        if (!results.contains(roster_nickname(participant))) return false;
    }
    return true;
}

bool is_coop_participant_ready_to_finish(bool coop_mode_active, std::string_view role, std::string_view phase,
                                         const ordered_json& session, std::int64_t tournament_stage_count) {
    if (!coop_mode_active || role != "participant" || phase != "awaiting_next") return false;
    const ordered_json& raced = member(session, "stage_results");
    const std::int64_t done = raced.is_array() ? static_cast<std::int64_t>(raced.size()) : 0;
    std::int64_t needed = session_whole(member(session, "stage_count"));
    // With no stage count in the record and a tournament of 3, two raced stages are too few and
    // three are enough. A positive count in the record wins over the tournament's.
    if (needed <= 0) needed = tournament_stage_count;
    return done >= needed;
}

CoopHintSpec get_coop_setup_hint_spec(std::string_view role, std::string_view phase, const ordered_json& session,
                                      std::string_view other_active_preset) {
    if (phase != "setup") return {};
    // This comes before the role is looked at, so another preset's session hides the usual set-up
    // hints on both sides.
    if (!other_active_preset.empty()) {
        return {"coop_hint_active_tournament_on_other_preset", {{"preset_id", std::string(other_active_preset)}}};
    }
    if (!stands_as_organizer(role)) {
        return {session_has_id(session) ? "coop_hint_participant_invite_accepted" : "coop_hint_participant_setup"};
    }
    const std::int64_t player_count = session_whole(member(session, "player_count"));
    const ordered_json& participants = member(session, "participants");
    const std::int64_t listed = participants.is_array() ? static_cast<std::int64_t>(participants.size()) : 0;
    // The roster includes the organizer, so a player count of 3 is reached once two participants
    // have confirmed. A count of 0 means unknown and must not pass, as any roster would reach it.
    if (player_count > 0 && listed >= player_count) return {"coop_hint_organizer_all_ready"};
    return {session_has_id(session) ? "coop_hint_organizer_invite_sent" : "coop_hint_organizer_setup"};
}

bool coop_selection_complete(const ordered_json& current_selection) {
    static constexpr std::array<std::string_view, 3> kRows = {"car", "track", "weather"};
    if (!current_selection.is_object()) return false;
    // A slot counts as drawn only when the stage code made from it would carry a value: a
    // cleared slot (null, an empty text or record, a row without its id) would make a code
    // every participant refuses as unreadable.
    for (const std::string_view slot : kRows) {
        const ordered_json& row = member(current_selection, slot);
        if (!row.is_object() || read_trimmed(row, "ID").empty()) return false;
    }
    // The start time is held directly as a value, not as a row with an id, so it is tested apart
    // from the three slots.
    return !read_trimmed(current_selection, "sun").empty();
}

bool coop_sync_code_available(std::string_view role, std::string_view phase, const ordered_json& session,
                              const ordered_json& current_selection, bool other_preset_active) {
    // The default has to be filled in before the comparisons below, or an organizer with an empty
    // phase would be offered no invite.
    phase = session_phase_or_setup(phase);
    if (stands_as_organizer(role)) {
        if (phase == "setup") return !other_preset_active;
        if (phase == "tournament") {
            // With three in the roster and two results in, the stage code can still be copied; the
            // third result withdraws it.
            return coop_selection_complete(current_selection) && !coop_all_results_received(session);
        }
        return phase == "complete";
    }
    return phase == "awaiting_stage" || phase == "awaiting_next";
}

CoopPostSpinStep coop_post_spin_step(bool coop_mode_active, std::string_view role, std::string_view phase,
                                     std::int64_t remaining_spins) {
    // The role must be exactly "organizer" here, so unlike in the hint and sync-code checks an
    // empty role leads to nothing.
    if (!coop_mode_active || role != "organizer" || phase != "tournament") return CoopPostSpinStep::nothing;
    return remaining_spins <= 0 ? CoopPostSpinStep::stage_set : CoopPostSpinStep::stage_rolled;
}

std::string_view coop_post_spin_hint(CoopPostSpinStep step) {
    switch (step) {
        case CoopPostSpinStep::stage_rolled: return "coop_hint_organizer_stage_rolled";
        case CoopPostSpinStep::stage_set: return "coop_hint_organizer_stage_set";
        case CoopPostSpinStep::nothing: break;
    }
    return {};
}

bool coop_record_holds_roster_or_results(const ordered_json& session) {
    // The first three keys belong to the organizer's record, the last two to the participant's;
    // checking all of them spares the caller from passing a role.
    static constexpr std::array<std::string_view, 5> kKept = {"participants", "current_stage_results",
                                                              "all_stage_results", "stage_results", "last_standings"};
    if (!session.is_object()) return false;
    for (const std::string_view key : kKept) {
        const ordered_json& kept = member(session, key);
        // Empty containers do not count. A participant's record fresh from coop_apply_invite has
        // two empty lists and gives false, while a fresh organizer's record already lists the
        // organizer and gives true.
        if ((kept.is_array() || kept.is_object()) && !kept.empty()) return true;
    }
    return false;
}

}  // namespace quelvar::modes::coop
