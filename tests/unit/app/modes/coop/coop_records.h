#pragma once
// Co-op records the co-op hub suites start from: a roster, a drawn race, an organizer's session,
// and the two machines of a session before their last race and at its end.
#include <initializer_list>

#include <nlohmann/json.hpp>

namespace coop_records {

using nlohmann::ordered_json;

// Roster entries in order, the first one the organizer's (`internal_id` 0).
inline ordered_json roster(std::initializer_list<const char*> names) {
    ordered_json entries = ordered_json::array();
    int id = 0;
    for (const char* name : names) entries.push_back({{"nickname", name}, {"internal_id", id++}});
    return entries;
}

// The race as a spin draws it from the shipped content list, with the names a player reads.
inline ordered_json drawn_race() {
    return {{"car", {{"ID", "abarth500"}, {"Name", "Abarth 500 EsseEsse"}}},
            {"track", {{"ID", "spa"}, {"ID_layout", ""}, {"Name", "Spa"}}},
            {"weather", {{"ID", "3_clear"}, {"Name", "Clear"}}},
            {"sun", "10:00"},
            {"date", "2024-06-01"}};
}

// The organizer `own`'s two-player, two-stage session in `phase`, stage 1, nothing raced yet.
inline ordered_json organizer_session(const char* phase, const char* own, const char* other) {
    return {{"role", "organizer"},
            {"session_id", "s-1"},
            {"preset_id", "pro"},
            {"player_count", 2},
            {"stage_count", 2},
            {"current_stage", 1},
            {"phase", phase},
            {"participants", roster({own, other})},
            {"current_stage_results", ordered_json::object()},
            {"all_stage_results", {{own, ordered_json::array()}, {other, ordered_json::array()}}},
            {"stage_tracks", ordered_json::array()},
            {"stage_cars", ordered_json::array()}};
}

// A stage entry as the race-result processing books it.
inline ordered_json stage_entry(int stage, int position, double time, int restarts, double damage = 0.0) {
    return {{"stage", stage},
            {"position", position},
            {"time", time},
            {"restarts", restarts},
            {"max_body_damage_percent", damage}};
}

// Ada's machine as a participant of Ben's two-stage session `id`, both stages raced (first,
// then second: 15 + 12 points), waiting for the organizer.
inline ordered_json participant_done(const char* id) {
    return {{"role", "participant"},
            {"session_id", id},
            {"preset_id", "pro"},
            {"player_count", 2},
            {"organizer_name", "Ben"},
            {"participant_name", "Ada"},
            {"stage_count", 2},
            {"current_stage", 2},
            {"phase", "awaiting_next"},
            {"stage_results", {stage_entry(1, 1, 300.0, 0), stage_entry(2, 2, 301.5, 0)}},
            {"last_race_position", 2},
            {"last_race_time", 301.5},
            {"last_race_restarts", 0},
            // What the second stage code brought: the standings after stage 1.
            {"last_standings", {{{"p", "Ada"}, {"pts", 15}, {"t", 300.0}, {"r", 0}},
                                {{"p", "Ben"}, {"pts", 12}, {"t", 302.0}, {"r", 0}}}}};
}

// Ada's machine as a participant of Ben's two-stage session `id` on its last stage: the first
// stage won (15 points), the second stage's code applied and the race to be run.
inline ordered_json participant_racing_last_stage(const char* id) {
    ordered_json record = participant_done(id);
    record["phase"] = "racing";
    record["stage_results"] = {stage_entry(1, 1, 300.0, 0)};
    record["last_race_position"] = 1;
    record["last_race_time"] = 300.0;
    return record;
}

// Ada organizing a two-stage session `id` with Ben and Cy, on its last stage: stage 1 raced by
// all, Ada's own result of stage 2 in (first, with one restart), Ben's and Cy's as `others` say.
inline ordered_json organizer_last_stage(const char* id, bool ben_in, bool cy_in) {
    ordered_json record = organizer_session("tournament", "Ada", "Ben");
    record["session_id"] = id;
    record["player_count"] = 3;
    record["participants"] = roster({"Ada", "Ben", "Cy"});
    record["current_stage"] = 2;
    record["all_stage_results"] = {{"Ada", {stage_entry(1, 1, 300.0, 0)}},
                                   {"Ben", {stage_entry(1, 2, 301.0, 0)}},
                                   {"Cy", {stage_entry(1, 3, 302.0, 0)}}};
    record["current_stage_results"] = {{"Ada", {{"position", 1}, {"time", 299.0}, {"restarts", 1}}}};
    if (ben_in) record["current_stage_results"]["Ben"] = {{"position", 2}, {"time", 300.0}, {"restarts", 0}};
    if (cy_in) record["current_stage_results"]["Cy"] = {{"position", 3}, {"time", 305.0}, {"restarts", 0}};
    return record;
}

// The same session before Ada's own race of the last stage: Ben's and Cy's results are in.
inline ordered_json organizer_racing_last_stage(const char* id) {
    ordered_json record = organizer_last_stage(id, true, true);
    record["current_stage_results"].erase("Ada");
    return record;
}

}  // namespace coop_records
