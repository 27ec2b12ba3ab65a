/*
 * Carries race results through the session record. A result code is checked and stored under the
 * sender's nickname in current_stage_results, and advancing the stage moves those entries into
 * per-player arrays in all_stage_results. The nickname links the roster with both maps, so
 * excluding a player has to touch all three. A refused result hands back the session unchanged
 * together with the error.
 */
#include "services/modes/coop/coop_stage_results.h"

#include <string>

#include "core/json_ordered.h"
#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"

namespace quelvar::modes::coop {

namespace {

using values::member;

bool in_roster(const ordered_json& session, const std::string& nickname) {
    for (const ordered_json& entry : read_list(session, "participants")) {
        if (roster_nickname(entry) == nickname) return true;
    }
    return false;
}

// Goes through all entries of that nickname, since a later duplicate may be the one that carries
// the organizer's id.
bool is_organizer_entry(const ordered_json& roster, std::string_view nickname) {
    for (std::size_t i = 0; i < roster.size(); ++i) {
        const ordered_json& entry = roster[i];
        if (roster_nickname(entry) != nickname) continue;
        if (i == 0) return true;
        // A null id is passed over before the conversion, and one that to_int cannot read gives an
        // empty optional, which never equals 0.
        const ordered_json& id = member(entry, "internal_id");
        if (!id.is_null() && values::to_int(id) == 0) return true;
    }
    return false;
}

}  // namespace

ordered_json coop_create_result_code(const ordered_json& session, std::int64_t position, double time,
                                     std::int64_t restarts) {
    return {{"bundle_type", "quelvar_coop_result"},
            {"session_id", read_text(member(session, "session_id"))},
            {"preset_id", read_text(member(session, "preset_id"))},
            {"stage", read_whole(member(session, "current_stage"), 1)},
            {"participant", read_trimmed(session, "participant_name")},
            {"position", position},
            {"time", values::round_half_even(time, 3)},
            {"restarts", restarts}};
}

CoopApplyOutcome coop_apply_result(const ordered_json& session, const ordered_json& result) {
    if (coop_result_code_fault(result)) return {session, CoopErrorCode::invalid_code};
    if (!same_coop_session(session, result)) return {session, CoopErrorCode::session_mismatch};
    // A result after the last stage would be reported as recorded and never counted.
    if (read_text(member(session, "phase")) != "tournament" ||
        read_whole(member(result, "stage"), 0) != read_whole(member(session, "current_stage"), 0)) {
        return {session, CoopErrorCode::wrong_stage};
    }
    const std::string nickname = read_trimmed(result, "participant");
    if (!in_roster(session, nickname)) return {session, CoopErrorCode::unknown_participant};
    ordered_json results = read_map(session, "current_stage_results");
    // Copies just these three fields, so nothing else in the code reaches the record. Other
    // players' results stay in the map.
    results[nickname] = {{"position", read_whole(member(result, "position"), 0)},
                         {"time", values::to_finite_real(member(result, "time")).value_or(0.0)},
                         {"restarts", read_whole(member(result, "restarts"), 0)}};
    ordered_json updated = session;
    updated["current_stage_results"] = std::move(results);
    return {std::move(updated), std::nullopt};
}

ordered_json coop_advance_stage(const ordered_json& session) {
    const std::int64_t stage = read_whole(member(session, "current_stage"), 1);
    ordered_json histories = read_map(session, "all_stage_results");
    values::MemberIndex history_of(histories);
    for (const auto& [nickname, result] : read_map(session, "current_stage_results").items()) {
        ordered_json entry = {{"stage", stage}};
        // The stage goes in first and the result's fields are laid over it: {position: 2, time:
        // 61.5, restarts: 0} at stage 3 is stored as {stage: 3, position: 2, time: 61.5, restarts:
        // 0}.
        values::overlay_members(entry, result);
        ordered_json& history = history_of[nickname];
        // A player's first result finds no array yet, and push_back needs one.
        if (!history.is_array()) history = ordered_json::array();
        history.push_back(std::move(entry));
    }
    ordered_json advanced = session.is_object() ? session : ordered_json::object();
    // history_of was built over this object, so the move has to wait until the loop is done with
    // it.
    advanced["all_stage_results"] = std::move(histories);
    advanced["current_stage_results"] = ordered_json::object();
    advanced["current_stage"] = stage + 1;
    return advanced;
}

std::optional<ordered_json> coop_exclude_participant(const ordered_json& session, std::string_view nickname) {
    const ordered_json roster = read_list(session, "participants");
    if (is_organizer_entry(roster, nickname)) return std::nullopt;
    ordered_json kept = ordered_json::array();
    for (const ordered_json& entry : roster) {
        if (roster_nickname(entry) != nickname) kept.push_back(entry);
    }
    const std::string name(nickname);
    ordered_json histories = read_map(session, "all_stage_results");
    // Standings take names from the history and the current results as well as the roster, so an
    // entry left in either map would bring the player back as a row. Erasing an absent key does
    // nothing, which covers a player who has not raced.
    histories.erase(name);
    ordered_json results = read_map(session, "current_stage_results");
    results.erase(name);
    ordered_json excluded = session.is_object() ? session : ordered_json::object();
    excluded["participants"] = std::move(kept);
    excluded["all_stage_results"] = std::move(histories);
    excluded["current_stage_results"] = std::move(results);
    return excluded;
}

}  // namespace quelvar::modes::coop
