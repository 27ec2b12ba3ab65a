/*
 * Folds fresh evaluations into the stored achievement entries, one SyncItem at a time. An entry is
 * normalised, its stars are recomputed, its announced tiers are cut to those still held, and it is
 * written back even when nothing in it moved. Stars and tier list are compared separately, and a
 * difference in either raises the one changed flag, while notifications collect in item order.
 */
#include "services/modes/achievements/sync.h"

#include <algorithm>

#include "services/modes/achievements/progress_record.h"
#include "services/modes/achievements/readings.h"

namespace quelvar::modes::achievements {

bool is_following_rule_type(const std::string& rule_type) {
    return rule_type == "academy_three_star_selected_lessons_count" || rule_type == "academy_graduation_progress";
}

SyncOutcome sync_achievement_entries(const ordered_json& entries, const std::vector<SyncItem>& items, bool show) {
    SyncOutcome out;
    out.achievements = as_record(entries);
    for (const SyncItem& item : items) {
        // A repair made by normalising does not set changed by itself, since both comparisons
        // below start from the normalised entry.
        ordered_json entry = normalize_progress_entry(field(out.achievements, item.achievement_id.c_str()));
        const int old_stars = static_cast<int>(std::clamp<std::int64_t>(whole_or(entry["stars"]), 0, 3));
        const int evaluated = std::clamp(item.evaluated_stars, 0, 3);
        // With 2 stars stored and 1 evaluated, a following item drops to 1 while a latched one
        // stays at 2.
        const int new_stars = item.follows ? evaluated : std::max(old_stars, evaluated);
        const ordered_json raw_tiers = as_list(entry["notified_star_tiers"]);
        std::vector<std::int64_t> kept;
        for (const ordered_json& tier_value : raw_tiers) {
            const std::optional<std::int64_t> tier = loose_whole(tier_value);
            // Tiers above the new star count are dropped, so a following entry that falls from 3
            // to 1 can announce 2 and 3 again when it climbs back.
            if (tier && *tier >= 1 && *tier <= new_stars && std::find(kept.begin(), kept.end(), *tier) == kept.end()) {
                kept.push_back(*tier);
            }
        }
        std::sort(kept.begin(), kept.end());
        if (new_stars != old_stars) {
            out.changed = true;
            entry["stars"] = new_stars;
        }
        std::vector<std::int64_t> unnotified;
        for (std::int64_t tier = 1; tier <= new_stars; ++tier) {
            if (std::find(kept.begin(), kept.end(), tier) == kept.end()) unnotified.push_back(tier);
        }
        auto notification = [&](std::int64_t tier) {
            return ordered_json{{"achievement_id", item.achievement_id}, {"title", item.title}, {"stars", tier}};
        };
        const ordered_json kept_json = kept;
        if (show) {
            // A gap in the tier list without a rise in stars announces nothing. The announced
            // tiers are not added to the stored list here; a call with show off records them.
            if (!unnotified.empty() && new_stars > old_stars) {
                if (item.follows) {
                    for (std::int64_t tier : unnotified) out.notifications.push_back(notification(tier));
                } else {
                    // A latched jump from 0 to 3 gives a single notice for tier 3, where a
                    // following one gives notices for 1, 2 and 3.
                    out.notifications.push_back(notification(unnotified.back()));
                }
            }
            if (kept_json != raw_tiers) {
                out.changed = true;
                entry["notified_star_tiers"] = kept_json;
            }
        } else {
            ordered_json full = ordered_json::array();
            for (std::int64_t tier = 1; tier <= new_stars; ++tier) full.push_back(tier);
            if (full != raw_tiers) {
                out.changed = true;
                entry["notified_star_tiers"] = std::move(full);
            }
        }
        out.achievements[item.achievement_id] = std::move(entry);
    }
    return out;
}

}  // namespace quelvar::modes::achievements
