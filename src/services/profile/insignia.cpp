/*
 * Turns progress records into insignia answers: the academy tier and gold, the preset behind a
 * gold layer, and the text keys of an announcement. Each function works only on its arguments and
 * keeps no state, so there is no required order of calls, though academy_gold expects the tier
 * that academy_graduation_tier computes. Missing or malformed input leads to a closed or default
 * answer instead of an error.
 */
#include "services/profile/insignia.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"

namespace quelvar::profile {

bool record_flag(const ordered_json& record, std::string_view key) {
    if (!record.is_object()) return false;
    const auto found = record.find(key);
    return found != record.end() && values::is_truthy(*found);
}

// Hands back a copy, so changes to the result do not reach `record`.
ordered_json sub_record(const ordered_json& record, std::string_view key) {
    if (record.is_object()) {
        const auto found = record.find(key);
        if (found != record.end() && found->is_object()) return *found;
    }
    return ordered_json::object();
}

int academy_graduation_tier(const std::optional<ordered_json>& diploma_result) {
    if (!diploma_result || !diploma_result->is_object()) return 0;
    const auto found = diploma_result->find("star_count");
    if (found == diploma_result->end() || !values::is_truthy(*found)) return 0;
    const std::int64_t stars = values::to_int(*found).value_or(0);
    // Clamped while still 64 bits wide, so a huge count cannot wrap when narrowed to int: 5 gives
    // 3, -2 gives 0.
    return static_cast<int>(std::clamp<std::int64_t>(stars, 0, 3));
}

bool academy_gold(int graduation_tier, const ordered_json& insignia_progress, const ordered_json& grants) {
    return graduation_tier >= 3 || record_flag(insignia_progress, "endpoint_sent") ||
           record_flag(grants, "academy_gold_earned");
}

std::string normalize_layered_mode(std::string_view mode) {
    return values::trim_lower(mode) == "high_stakes" ? "high_stakes" : "knockout";
}

std::optional<std::string> gold_source_preset(bool silver_chip_unlocked, std::string_view preset_id) {
    if (!silver_chip_unlocked) return std::nullopt;
    const auto& ids = config::PRESET_IDS;
    // An unknown preset does not close gold; it is credited to "pro" below.
    if (std::find(ids.begin(), ids.end(), preset_id) != ids.end()) return std::string(preset_id);
    return std::string("pro");
}

std::optional<InsigniaAnnouncement> insignia_announcement(std::string_view tier, std::string_view insignia_key) {
    const std::string tier_key = values::trim_lower(tier);
    if (tier_key != "silver" && tier_key != "gold") return std::nullopt;
    const std::string key = values::trim_lower(insignia_key);
    if (std::find(INSIGNIA_SLOTS.begin(), INSIGNIA_SLOTS.end(), key) == INSIGNIA_SLOTS.end()) return std::nullopt;
    // The text keys are assembled from the checked names: "gold" and "knockout" give
    // "gold_insignia_unlocked_title" and "gold_insignia_unlocked_knockout_message". A new slot or
    // tier therefore needs matching texts.
    return InsigniaAnnouncement{tier_key, key, tier_key + "_insignia_unlocked_title",
                                tier_key + "_insignia_unlocked_" + key + "_message", key == "achievements"};
}

}  // namespace quelvar::profile
