/*
 * Sums stage results into one row per player, ranks the rows, and uses them to finish a tournament
 * or begin it anew. Histories and current results flow through CoopStageTotals into rows of name,
 * points, time and restarts, which are then sorted. The final code reuses those rows but decides
 * afresh who is done; the receiving side ranks them again and closes its session. Numbers that
 * cannot be read count as 0 instead of stopping the calculation.
 */
#include "services/modes/coop/coop_standings.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "core/json_ordered.h"
#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"

namespace quelvar::modes::coop {

namespace {

using values::member;

// Null, an empty text and false mean that no value was stored: they count as 0 without marking the
// totals unreadable.
bool stored_nothing(const ordered_json& value) {
    return value.is_null() || (value.is_string() && value.get<std::string>().empty()) ||
           (value.is_boolean() && !value.get<bool>());
}

// The flag is raised here and never cleared, so one flag can gather failures over several fields
// and entries.
std::int64_t entry_whole(const ordered_json& entry, std::string_view key, bool& unreadable) {
    const ordered_json& value = member(entry, key);
    if (stored_nothing(value)) return 0;
    if (const auto number = values::to_int(value)) return *number;
    unreadable = true;
    return 0;
}

double entry_real(const ordered_json& entry, std::string_view key, bool& unreadable) {
    const ordered_json& value = member(entry, key);
    if (stored_nothing(value)) return 0.0;
    if (const auto number = values::to_finite_real(value)) return *number;
    unreadable = true;
    return 0.0;
}

// Ranking never refuses a row: standings arrive from other machines as they are.
std::int64_t row_whole(const ordered_json& row, std::string_view key) {
    return values::to_int(member(row, key)).value_or(0);
}

double row_real(const ordered_json& row, std::string_view key) {
    return values::to_finite_real(member(row, key)).value_or(0.0);
}

std::size_t longest_history(const ordered_json& session) {
    std::size_t longest = 0;
    for (const auto& [name, history] : read_map(session, "all_stage_results").items()) {
        if (history.is_array()) longest = std::max(longest, history.size());
    }
    return longest;
}

// Roster names first, then the names the history and the current stage add, each once.
std::vector<std::string> standings_names(const ordered_json& session) {
    std::vector<std::string> names = roster_nicknames(session);
    std::unordered_set<std::string> seen(names.begin(), names.end());
    const auto add = [&names, &seen](const std::string& name) {
        // insert reports whether the name was new, which keeps the order of first appearance. That
        // order matters later: the ranking sort is stable, so it decides full ties.
        if (seen.insert(name).second) names.push_back(name);
    };
    for (const auto& [name, history] : read_map(session, "all_stage_results").items()) add(name);
    for (const auto& [name, result] : read_map(session, "current_stage_results").items()) add(name);
    return names;
}

}  // namespace

void CoopStageTotals::add(const ordered_json& entry, const rules::PointsMap& points_map) {
    // An entry that is not an object adds nothing to the sums but leaves its mark in the flag.
    if (!entry.is_object()) {
        unreadable = true;
        return;
    }
    points += rules::points_for_place(points_map, entry_whole(entry, "position", unreadable));
    time += entry_real(entry, "time", unreadable);
    restarts += entry_whole(entry, "restarts", unreadable);
}

CoopStageTotals sum_coop_stage_entries(const ordered_json& entries, const rules::PointsMap& points_map) {
    CoopStageTotals totals;
    if (!entries.is_array()) return totals;
    for (const ordered_json& entry : entries) totals.add(entry, points_map);
    return totals;
}

ordered_json coop_standings_row(std::string_view name, const CoopStageTotals& totals) {
    // Rounding waits until the row is built, so the sum itself gathers no rounding error per
    // stage. The ranking reads this rounded time, so totals that agree to three decimals tie.
    return {{"p", std::string(name)},
            {"pts", totals.points},
            {"t", values::round_half_even(totals.time, 3)},
            {"r", totals.restarts}};
}

ordered_json rank_coop_standings(const ordered_json& rows) {
    if (!rows.is_array()) return ordered_json::array();
    using Key = std::tuple<std::int64_t, std::int64_t, double>;
    std::vector<Key> keys;
    keys.reserve(rows.size());
    // Tuples compare field by field in ascending order, so negated points put the highest first,
    // then fewer restarts, then less time. With 25 points each, a player with 0 restarts and 310.0
    // beats one with 1 restart and 300.0, as (-25, 0, 310.0) is the smaller key. Times have to be
    // finite here, since a NaN would break the ordering the sort relies on.
    for (const ordered_json& row : rows) keys.emplace_back(-row_whole(row, "pts"), row_whole(row, "r"), row_real(row, "t"));
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorting indices leaves the rows untouched, so they are copied out with whatever further
    // fields they carry.
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    ordered_json ranked = ordered_json::array();
    for (const std::size_t index : order) ranked.push_back(rows[index]);
    return ranked;
}

std::int64_t coop_required_stage_count(const ordered_json& session) {
    const auto longest = static_cast<std::int64_t>(longest_history(session));
    const std::int64_t stage_count = read_whole(member(session, "stage_count"), 0);
    // The planned count is capped by what was raced: 5 planned and a longest history of 3 give 3,
    // while 2 planned and 3 raced give 2. Without a plan the longest history decides, and it is 0
    // before any stage has been moved into the history.
    return stage_count > 0 ? std::min(stage_count, longest) : longest;
}

ordered_json coop_compute_standings_merged(const ordered_json& session, const rules::PointsMap& points_map) {
    const bool complete = read_text(member(session, "phase")) == "complete";
    const std::int64_t required = coop_required_stage_count(session);
    const values::MemberLookup histories(member(session, "all_stage_results"));
    const values::MemberLookup current_results(member(session, "current_stage_results"));
    ordered_json rows = ordered_json::array();
    for (const std::string& name : standings_names(session)) {
        const ordered_json& history = histories[name];
        CoopStageTotals totals = sum_coop_stage_entries(history, points_map);
        auto stages_done = static_cast<std::int64_t>(history.is_array() ? history.size() : 0);
        const ordered_json* current = current_results.find(name);
        // A current result counts on top of the history, so a stage in progress already shows in
        // the points.
        if (current != nullptr && values::is_truthy(*current)) {
            totals.add(*current, points_map);
            ++stages_done;
        }
        ordered_json row = coop_standings_row(name, totals);
        // "done" has two meanings. While the session runs, it says that the player has an entry
        // for the current stage; once complete, that enough stages were raced, so 2 in the history
        // plus a current one meet a required 3. The test for required > 0 keeps a session without
        // any history from marking everyone done.
        row["done"] = complete ? (required > 0 && stages_done >= required) : current != nullptr;
        rows.push_back(std::move(row));
    }
    return rank_coop_standings(rows);
}

ordered_json coop_create_final_code(const ordered_json& session, const rules::PointsMap& points_map) {
    ordered_json rows = coop_compute_standings_merged(session, points_map);
    const std::int64_t required = coop_required_stage_count(session);
    const values::MemberLookup histories(member(session, "all_stage_results"));
    for (ordered_json& row : rows) {
        const ordered_json& history = histories[read_text(member(row, "p"))];
        const auto raced = static_cast<std::int64_t>(history.is_array() ? history.size() : 0);
        // Replaces the value from the merged standings and counts the history alone: with 3
        // required, 2 in the history and one current result, the player is not done here. The
        // order of the rows stays valid, since ranking does not look at this field.
        row["done"] = required > 0 && raced >= required;
    }
    return {{"bundle_type", "quelvar_coop_final"},
            {"session_id", read_text(member(session, "session_id"))},
            {"preset_id", read_text(member(session, "preset_id"))},
            {"standings", std::move(rows)}};
}

CoopApplyOutcome coop_apply_final_code(const ordered_json& session, const ordered_json& code) {
    if (coop_final_code_fault(code)) return {session, CoopErrorCode::invalid_code};
    // The organizer made this code: taking it back would book the standings a second time.
    if (read_text(member(session, "role")) != "participant" || !same_coop_session(session, code)) {
        return {session, CoopErrorCode::session_mismatch};
    }
    ordered_json standings = rank_coop_standings(member(code, "standings"));
    for (ordered_json& row : standings) {
        // Rows that arrive without the field count as finished; a false sent by the organizer is
        // kept.
        if (!row.contains("done")) row["done"] = true;
    }
    ordered_json updated = session;
    updated["last_standings"] = std::move(standings);
    // With this phase set, coop_apply_result refuses further results, and coop_stage_code_path
    // sends a code up to the current stage to a standings refresh.
    updated["phase"] = "complete";
    return {std::move(updated), std::nullopt};
}

// Overwrites the progress fields and keeps everything else, such as the roster, the preset and the
// stage count.
ordered_json coop_restart_session(const ordered_json& session, std::string_view new_session_id) {
    ordered_json restarted = session.is_object() ? session : ordered_json::object();
    ordered_json histories = ordered_json::object();
    for (const ordered_json& entry : read_list(restarted, "participants")) {
        const std::string name = roster_nickname(entry);
        // Starting from a fresh object drops the histories of names that are no longer in the
        // roster.
        if (!name.empty()) histories[name] = ordered_json::array();
    }
    // coop_stage_code_path compares this id, so the new one has to differ from the old for stage
    // codes of the earlier run to be told apart.
    restarted["session_id"] = std::string(new_session_id);
    restarted["current_stage"] = 1;
    restarted["current_stage_results"] = ordered_json::object();
    restarted["all_stage_results"] = std::move(histories);
    restarted["stage_tracks"] = ordered_json::array();
    restarted["stage_cars"] = ordered_json::array();
    restarted["last_standings"] = ordered_json::array();
    restarted["phase"] = "tournament";
    return restarted;
}

}  // namespace quelvar::modes::coop
