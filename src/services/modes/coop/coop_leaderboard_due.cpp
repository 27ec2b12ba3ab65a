#include "services/modes/coop/coop_leaderboard_due.h"

#include <string>
#include <utility>

#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/progress/leaderboard_records.h"
#include "services/rules/presets.h"

namespace quelvar::modes::coop {

namespace {

ordered_json* owing_of(ordered_json& owed, std::string_view preset) {
    for (ordered_json& owing : owed) {
        if (read_text(values::member(owing, "preset_id")) == preset) return &owing;
    }
    return nullptr;
}

// Uncut: the leaderboard cuts its list when it takes the rows.
ordered_json merged_rows(const ordered_json& first, const ordered_json& then) {
    return progress::consolidate_coop_leaderboard_records(first, then, 0);
}

// Writing `more` after `have` leaves the board as writing `have` alone does.
bool covers(const ordered_json& have, const ordered_json& more) {
    return have == more || merged_rows(have, more) == merged_rows(have, nullptr);
}

// `more`'s owings added to `owed` preset by preset; whether anything changed. What `owed`
// already covers is left as it is, so a record carried over twice stays the same.
bool add_owings(ordered_json& owed, const ordered_json& more) {
    bool changed = false;
    for (const ordered_json& owing : more) {
        const std::string preset = read_text(values::member(owing, "preset_id"));
        const ordered_json& rows = values::member(owing, "rows");
        ordered_json* same = owing_of(owed, preset);
        if (!same) {
            owed.push_back({{"preset_id", preset}, {"rows", rows}});
            changed = true;
        } else if (!covers((*same)["rows"], rows)) {
            (*same)["rows"] = merged_rows((*same)["rows"], rows);
            changed = true;
        }
    }
    return changed;
}

}  // namespace

ordered_json coop_owed_leaderboard_rows(const ordered_json& record) {
    const ordered_json& due = values::member(record, kLeaderboardRowsDue);
    ordered_json stored = ordered_json::array();
    if (due.is_object()) {
        stored.push_back(due);
    } else if (due.is_array()) {
        for (const ordered_json& owing : due) {
            if (owing.is_object()) stored.push_back(owing);
        }
    }
    ordered_json owed = ordered_json::array();
    add_owings(owed, stored);
    return owed;
}

ordered_json coop_with_owed_leaderboard_rows(ordered_json record, const ordered_json& owed) {
    if (!record.is_object()) record = ordered_json::object();
    if (!owed.is_array() || owed.empty()) {
        record.erase(kLeaderboardRowsDue);
    } else {
        // One preset owed keeps the form every earlier version wrote.
        record[kLeaderboardRowsDue] = owed.size() == 1 ? owed.front() : owed;
    }
    return record;
}

ordered_json coop_owe_leaderboard_rows(ordered_json session, std::string_view preset, const ordered_json& rows) {
    ordered_json owed = coop_owed_leaderboard_rows(session);
    if (ordered_json* same = owing_of(owed, preset)) {
        (*same)["rows"] = merged_rows((*same)["rows"], rows);
    } else {
        owed.push_back({{"preset_id", std::string(preset)}, {"rows", rows}});
    }
    return coop_with_owed_leaderboard_rows(std::move(session), owed);
}

ordered_json coop_carry_owed_leaderboard_rows(const ordered_json& previous, ordered_json next) {
    const ordered_json carried = coop_owed_leaderboard_rows(previous);
    if (carried.empty()) return next;
    const ordered_json own = coop_owed_leaderboard_rows(next);
    ordered_json with_carried = own;
    if (!add_owings(with_carried, carried)) return next;  // `next` owes all of it already
    // The old record's owings first: the new record's own rows join them, as a later finish's would.
    ordered_json owed = carried;
    add_owings(owed, own);
    return coop_with_owed_leaderboard_rows(std::move(next), owed);
}

ordered_json coop_owed_by_records(const ordered_json& coop_progress, const ordered_json& preset_progress) {
    ordered_json owed = coop_owed_leaderboard_rows(coop_progress);
    if (!preset_progress.is_object()) return owed;
    for (const auto& [key, record] : preset_progress.items()) {
        if (!key.starts_with(rules::COOP_PROGRESS_PREFIX)) continue;
        add_owings(owed, coop_owed_leaderboard_rows(values::member(record, "coop_progress")));
    }
    return owed;
}

}  // namespace quelvar::modes::coop
