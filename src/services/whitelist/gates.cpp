/*
 * Decides when required content is checked and remembers the answers for each selection. The
 * trigger and mode tests are pure functions of their arguments; the cache alone holds state, keyed
 * by the ids drawn from a selection. The check itself is passed in by the caller and runs only on
 * a miss or a forced look.
 */
#include "services/whitelist/gates.h"

#include "core/values.h"
#include "services/content/pool.h"

namespace quelvar::whitelist {

namespace {

std::string slot_column(const ordered_json& selection, const char* slot, std::string_view column) {
    // Must come first: indexing a const JSON object with an absent key is undefined.
    if (!selection.contains(slot)) return {};
    return content::row_text_trimmed(selection[slot], column);
}

}  // namespace

SelectionKey get_selection_key(const ordered_json& selection) {
    if (!selection.is_object()) return {};
    // The layout has its own place in the key, so two layouts of one track never share an answer.
    return {slot_column(selection, "car", "ID"), slot_column(selection, "track", "ID"),
            slot_column(selection, "track", "ID_layout"), slot_column(selection, "weather", "ID")};
}

bool is_forcing_trigger(std::string_view trigger) {
    return trigger == "refresh_button" || trigger == "launch_ac" || trigger == "high_stakes_start" ||
           trigger == "knockout_start";
}

bool should_trigger_deferred_content_scan_for_mode(std::string_view normalized_mode) {
    return normalized_mode == "high_stakes" || normalized_mode == "tournament";
}

DeferredScanStep decide_deferred_content_scan(bool completed, bool overlay_setup_completed, bool overlay_gate_active,
                                              std::string_view current_mode, std::string_view scheduled_mode) {
    // The order settles overlaps: a finished scan wins over everything, and while the overlay is
    // pending the answer is postponed even if the mode has changed.
    if (completed) return DeferredScanStep::already_done;
    if (!overlay_setup_completed || overlay_gate_active) return DeferredScanStep::postponed;
    if (current_mode != scheduled_mode) return DeferredScanStep::mode_left;
    return DeferredScanStep::run;
}

std::string content_scan_log_line(const content::ContentScanResult& result, std::string_view trigger) {
    if (result.ok) {
        return "Content scan passed: trigger=" + std::string(trigger) +
               " | cars=" + std::to_string(result.target_counts.cars) +
               " | tracks=" + std::to_string(result.target_counts.tracks) +
               " | weather=" + std::to_string(result.target_counts.weather);
    }
    return "Content scan found missing content: trigger=" + std::string(trigger) +
           " | missing_cars=" + std::to_string(result.missing.cars.size()) +
           " | missing_tracks=" + std::to_string(result.missing.tracks.size()) +
           " | missing_weather=" + std::to_string(result.missing.weather.size());
}

std::vector<ContentIssueRecord> SelectionContentCache::get(const ordered_json& selection, bool force,
                                                           const Validate& validate) {
    // Without this, every empty selection would be checked and stored under the key of four empty
    // strings.
    if (!selection.is_object() || selection.empty()) return {};
    const SelectionKey key = get_selection_key(selection);
    if (!force) {
        if (auto found = entries_.find(key); found != entries_.end()) return found->second;
    }
    std::vector<ContentIssueRecord> issues = validate(selection);
    // A forced look stores its answer too, so later unforced calls see the fresh one. Empty lists
    // are stored as well, which spares a selection without issues a new scan. If validate throws,
    // the earlier entry stays.
    entries_[key] = issues;
    return issues;
}

}  // namespace quelvar::whitelist
