#pragma once
// Achievement notifications waiting to be shown, and the backfills pinned during one pass.

#include <functional>
#include <optional>
#include <string>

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

// What every read of the progress record needs, gathered once while one statistics store or one
// sync runs instead of at each of its dozen reads: what the other records prove about the
// statistics, and the authored views of the definitions.
struct PinnedAchievementReads {
    modes::achievements::StatsBackfills backfills;
    ordered_json authored_map = ordered_json::object();
    std::optional<std::string> default_selected_id;
};
struct AchievementsReads {
    std::optional<PinnedAchievementReads> pinned;
};

}  // namespace quelvar::app::state
