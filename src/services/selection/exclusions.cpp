/*
 * Turns an edit of the preview slots into column updates for drawn rows, and works out what is
 * left of a tournament afterwards. The planning half goes through two small tables, one from slot
 * names to selection keys and one from flags to columns. The repair half starts from an empty
 * selection and takes over only what still holds. It looks locked rows up in the pool, so its
 * answer is right only once the writes are in the reloaded list. No state is kept between calls,
 * and the inputs are left as they are.
 */
#include "services/selection/exclusions.h"

#include <array>
#include <utility>

#include "config/constants.h"

namespace quelvar::selection {

namespace {

struct FlagColumns {
    std::string_view flag;
    std::array<std::string_view, 2> columns;  // an empty second entry: one column
};
// The order of this table, not that of the edit's flags, decides the order of the resulting
// columns.
constexpr std::array<FlagColumns, 5> kFlagColumns = {{
    {"Exclude", {"Exclude", ""}},
    {"no_night", {"no_night", ""}},
    {"no_rain", {"no_rain", ""}},
    {"no_snow", {"no_snow", ""}},
    {"no_rain_snow", {"no_rain", "no_snow"}},
}};

struct SlotRow {
    std::string_view slot;
    std::string_view key;  // in the draw, and the content type of the row
};
// The time slot has no entry, as no row of a list stands behind it; an edit naming it writes
// nothing.
constexpr std::array<SlotRow, 3> kSlots = {{{"Car", "car"}, {"Track", "track"}, {"Weather", "weather"}}};

bool holds_flag(const ordered_json& flags, std::string_view flag) {
    // Entries that are no text are passed over, and a flag listed twice counts once.
    for (const auto& item : flags)
        if (item.is_string() && item.get<std::string>() == flag) return true;
    return false;
}

// Only the first equal entry goes, and only where there is one.
void remove_first(ordered_json& list, const std::string& key) {
    if (!list.is_array()) return;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->is_string() && it->get<std::string>() == key) {
            // Erasing invalidates the iterator, so the loop must end here.
            list.erase(it);
            return;
        }
    }
}

// Exact IDs (case counts); a track's layout must match too, both trimmed.
bool pool_holds(const ordered_json* pool, const std::string& key, const ordered_json& item) {
    // Without a usable pool no row counts as held, and the caller treats each locked row as
    // excluded.
    if (!pool || !pool->is_object()) return false;
    const auto rows = pool->find(key);
    if (rows == pool->end() || !rows->is_array()) return false;
    const std::string id = content::row_text(item, "ID");
    const std::string layout = values::trim(content::row_text(item, "ID_layout"));
    for (const auto& row : *rows) {
        if (content::row_text(row, "ID") != id) continue;
        // A track locked with layout "gp" is not held by a pool that has only its "short" layout
        // left.
        if (key == "track" && values::trim(content::row_text(row, "ID_layout")) != layout) continue;
        return true;
    }
    return false;
}

ordered_json empty_selection() {
    return {{"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
}

}  // namespace

ordered_json exclusion_column_updates(const ordered_json& flags) {
    ordered_json updates = ordered_json::object();
    if (!flags.is_array()) return updates;
    // Flags may overlap: "no_rain" together with "no_rain_snow" sets "no_rain" twice to the same
    // text and gives two columns, "no_rain" and "no_snow".
    for (const auto& entry : kFlagColumns) {
        if (!holds_flag(flags, entry.flag)) continue;
        for (const auto column : entry.columns)
            if (!column.empty()) updates[std::string(column)] = "TRUE";
    }
    return updates;
}

std::vector<ExclusionWrite> plan_exclusion_writes(const ordered_json& edit, const ordered_json& draw) {
    std::vector<ExclusionWrite> writes;
    if (!edit.is_object()) return writes;
    for (const auto& [slot, flags] : edit.items()) {
        const SlotRow* target = nullptr;
        for (const auto& candidate : kSlots)
            if (candidate.slot == slot) target = &candidate;
        if (!target || !values::is_truthy(flags)) continue;
        ordered_json updates = exclusion_column_updates(flags);
        // Flags that are all unknown lead to no column, and a write without columns is not
        // planned.
        if (updates.empty()) continue;
        // The key is tested first because `[]` on a constant record must not be used with a
        // missing key.
        const ordered_json row = draw.is_object() && draw.contains(target->key) ? draw[std::string(target->key)]
                                                                                : ordered_json();
        if (!row.is_object()) continue;
        std::string id = content::row_text(row, "ID");
        if (id.empty()) continue;
        ExclusionWrite write{slot, std::string(target->key), std::move(id), {}, std::move(updates)};
        // Layouts of one track share their `ID`, so the layout is needed to name the one that was
        // drawn.
        if (target->key == "track") write.layout_id = values::trim(content::row_text(row, "ID_layout"));
        writes.push_back(std::move(write));
    }
    return writes;
}

SpinRefund decide_spin_refund(std::string_view spin_mode, int remaining_spins) {
    SpinRefund refund;
    const config::SpinMode* mode = config::find_spin_mode(spin_mode);
    refund.max_spins = mode ? mode->max_spins : 0;
    refund.remaining_spins = remaining_spins;
    // With a maximum of 3, 1 remaining spin becomes 2, while 3 stay 3 without a refund. A count
    // above the maximum is not cut down.
    if (remaining_spins < refund.max_spins) {
        refund.remaining_spins = remaining_spins + 1;
        refund.refunded = true;
    }
    return refund;
}

SelectionRepair repair_selection_after_exclusion(const SelectionRepairInput& input) {
    SelectionRepair out;
    out.selection = empty_selection();
    // Outside the joker mode these lists are handed back as they came, although the selection is
    // emptied.
    out.joker_locked_slots = input.joker_locked_slots.is_array() ? input.joker_locked_slots : ordered_json::array();
    out.joker_committed_slots =
        input.joker_committed_slots.is_array() ? input.joker_committed_slots : ordered_json::array();
    out.joker_remaining = input.joker_remaining;
    const ordered_json old = input.old_selection.is_object() ? input.old_selection : ordered_json::object();

    // Outside the joker spin mode nothing is locked: the whole draw goes.
    const ordered_json locked = input.spin_mode == "joker" ? out.joker_locked_slots : ordered_json::array();
    // `locked` is a copy, so taking keys out of the two output lists does not disturb this loop.
    for (const auto& entry : locked) {
        const std::string key = entry.is_string() ? entry.get<std::string>() : values::to_text(entry);
        const ordered_json item = old.contains(key) ? old[key] : ordered_json();
        // A lock on a slot without a value just falls away: no charge comes back and nothing is
        // logged.
        if (!values::is_truthy(item)) {
            remove_first(out.joker_locked_slots, key);
            remove_first(out.joker_committed_slots, key);
            continue;
        }
        if (key == "sun") {
            out.selection["sun"] = item;  // a time of day is never excluded
            continue;
        }
        if (key != "car" && key != "track" && key != "weather") continue;
        if (!item.is_object()) continue;
        if (pool_holds(input.pool, key, item)) {
            // The old record is carried over as it was drawn, not replaced by the pool's reloaded
            // row.
            out.selection[key] = item;
            continue;
        }
        out.log_lines.push_back("Locked slot '" + key + "' item '" + content::row_text(item, "ID") +
                                "' was excluded. Unlocking slot.");
        remove_first(out.joker_locked_slots, key);
        remove_first(out.joker_committed_slots, key);
        // Each lost slot is tested against the cap on its own: with 1 charge left, a cap of 2 and
        // two lost slots, the first brings the count to 2 and the second adds nothing. Without the
        // callback the cap is 0.
        const std::int64_t cap = input.joker_max_charges ? input.joker_max_charges() : 0;
        if (out.joker_remaining < cap) {
            out.joker_remaining += 1;
            out.log_lines.push_back("Refunded 1 joker charge for excluded locked slot '" + key +
                                    "'. New joker_remaining=" + std::to_string(out.joker_remaining));
        }
    }

    const ordered_json weather = out.selection["weather"];
    // The date belongs to the weather: when no weather survives, "date" stays null and
    // "season_date_profile" is not added.
    if (values::is_truthy(weather)) {
        const ordered_json old_date = old.contains("date") ? old["date"] : ordered_json();
        const ordered_json old_key = old.contains("season_date_profile") ? old["season_date_profile"] : ordered_json();
        SeasonDateProfile profile;
        if ((!values::is_truthy(old_date) || !values::is_truthy(old_key)) && input.season_profile)
            profile = input.season_profile(weather);
        const auto from_profile = [&](const char* field) {
            return profile.is_object() && profile.contains(field) ? profile[field] : ordered_json();
        };
        // Date and key are filled separately: an old date is kept even when only the key has to
        // come from the profile.
        out.selection["date"] = values::is_truthy(old_date) ? old_date : from_profile("date");
        out.selection["season_date_profile"] = values::is_truthy(old_key) ? old_key : from_profile("key");
    }
    return out;
}

std::optional<int> corrected_tournament_stage(const ordered_json& stage_results, int stage) {
    // The stage being raced is the one after the results: with three results it is 4, so a `stage`
    // of 2 gives 4 and a `stage` of 4 gives nothing. Without results it is 1.
    const int correct = (stage_results.is_array() ? static_cast<int>(stage_results.size()) : 0) + 1;
    if (stage == correct) return std::nullopt;
    return correct;
}

}  // namespace quelvar::selection
