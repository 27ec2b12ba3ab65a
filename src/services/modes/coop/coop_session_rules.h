#pragma once
// What the co-op session record answers on its own: whether a stage's results are all in,
// whether a participant may finish, which hint the set-up phase shows, whether the current
// step has a code to hand over, what follows an organizer's spin, and whether a record holds
// anything a reset would throw away.
// Free functions over the record and plain values; they never throw on a malformed record.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::modes::coop {

using ordered_json = nlohmann::ordered_json;

// True when the record has at least one participant and every participant's nickname is a key
// of its `current_stage_results`; false for no record or an empty roster.
bool coop_all_results_received(const ordered_json& session);

// A participant waiting for the next stage who has raced every stage of the session: the
// record's `stage_count`, or `tournament_stage_count` when that is 0 or missing.
bool is_coop_participant_ready_to_finish(bool coop_mode_active, std::string_view role, std::string_view phase,
                                         const ordered_json& session, std::int64_t tournament_stage_count);

// A hint line: a translation key and the named values that fill it.
struct CoopHintSpec {
    std::string key;
    ordered_json kwargs = ordered_json::object();
    bool operator==(const CoopHintSpec&) const = default;
};

// The set-up phase's hint. `role` and `phase` as the hub's getters give them (an empty role
// reads as the organizer); `other_active_preset` is the id of another preset whose co-op
// session is under way, empty for none. Outside "setup" the key is empty.
CoopHintSpec get_coop_setup_hint_spec(std::string_view role, std::string_view phase, const ordered_json& session,
                                      std::string_view other_active_preset);

// The draw is whole: car, track and weather rows that name their id, and a start time. A slot
// that was cleared (null, an empty text or record) is not drawn.
bool coop_selection_complete(const ordered_json& current_selection);

// Whether the current step has a code to hand over: the organizer's invite (set-up, unless
// another preset's session is under way), stage code (tournament, the draw complete and a
// result still missing) and final code (complete); the participant's confirmation
// (awaiting_stage) and result (awaiting_next). An empty role reads as the organizer, an empty
// phase as "setup". The copy button is enabled on exactly these steps, and the copy itself
// copies nothing on any other.
bool coop_sync_code_available(std::string_view role, std::string_view phase, const ordered_json& session,
                              const ordered_json& current_selection, bool other_preset_active);

// What follows one of the organizer's spins: nothing outside co-op mode, on a participant's
// machine or outside phase "tournament"; with spins left the hint that the stage was rolled;
// after the last spin the stage code goes to the clipboard with the hint that the stage is set.
enum class CoopPostSpinStep { nothing, stage_rolled, stage_set };
CoopPostSpinStep coop_post_spin_step(bool coop_mode_active, std::string_view role, std::string_view phase,
                                     std::int64_t remaining_spins);
// "coop_hint_organizer_stage_rolled", "coop_hint_organizer_stage_set"; empty for nothing.
std::string_view coop_post_spin_hint(CoopPostSpinStep step);

// The record holds a roster or results of some stage (either side's), which a fresh set-up
// record would drop.
bool coop_record_holds_roster_or_results(const ordered_json& session);

}  // namespace quelvar::modes::coop
