#pragma once
// The sync core: every authored achievement's stored entry moved to what its evaluation says
// (latched at the best, or followed for the following types), the new tiers to announce, and
// whether anything changed. Stars move only through here.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::modes::achievements {

using ordered_json = nlohmann::ordered_json;

struct SyncItem {
    std::string achievement_id;
    int evaluated_stars = 0;
    bool follows = false;  // takes the evaluation as it is and announces tier by tier
    std::string title;     // the shown title, for the announcement
};
struct SyncOutcome {
    ordered_json achievements = ordered_json::object();
    ordered_json notifications = ordered_json::array();
    bool changed = false;
};
// `entries` is the stored id -> entry map; `show` announces new tiers (else every reached tier
// is recorded as announced).
[[nodiscard]] SyncOutcome sync_achievement_entries(const ordered_json& entries, const std::vector<SyncItem>& items,
                                                   bool show);
// Whether a rule type follows its evaluation (and announces tier by tier).
bool is_following_rule_type(const std::string& rule_type);

}  // namespace quelvar::modes::achievements
