#pragma once
// Achievement notifications waiting to be shown, and the backfills pinned during one pass.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/achievements/progress_record.h"

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct AchievementNotifications {
    ordered_json pending_achievement_notifications = ordered_json::array();
    bool achievement_notification_popup_active = false;
    bool achievement_notification_retry_scheduled = false;
    // How a popup reaches the player (title, message); empty means the celebration box over the
    // root window. A test puts a box here that fails, to see the queue survive it.
    std::function<void(const std::string&, const std::string&)> show_popup;
};

// The authored views of one definitions document, kept with the document they were made from:
// they serve only while the hub holds that very document.
struct AuthoredAchievementViews {
    ordered_json document;
    ordered_json list = ordered_json::array();
    ordered_json map = ordered_json::object();
    std::vector<std::string> ids;
    std::optional<std::string> default_selected_id;
};

// What every read of the progress record needs, gathered once while one statistics store or one
// sync runs instead of at each of its dozen reads: what the other records prove about the
// statistics, and the authored views of the definitions.
struct PinnedAchievementReads {
    modes::achievements::StatsBackfills backfills;
    std::shared_ptr<const AuthoredAchievementViews> authored;
    // The high-stakes progress normalised once for the silver backfill and the credit measure;
    // nothing when its tuning cannot be read (the readers then go their own way).
    std::optional<ordered_json> high_stakes_progress;
    // The last progress record normalised under these reads: a record that is the same as it
    // needs no normalizing again, one that differs in part is normalized only there.
    mutable std::optional<ordered_json> normalized_record;
};
struct AchievementsReads {
    std::optional<PinnedAchievementReads> pinned;
    // The views last made; a pin takes them again only while the document is still the same.
    std::shared_ptr<const AuthoredAchievementViews> authored_views;
};

}  // namespace quelvar::app::state
