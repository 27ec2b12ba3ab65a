#pragma once
// Co-op records the co-op hub suites start from: a roster, a drawn race, an organizer's session.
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

}  // namespace coop_records
