#pragma once
// Achievement notifications waiting to be shown.

#include <nlohmann/json.hpp>

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct AchievementNotifications {
    ordered_json pending_achievement_notifications = ordered_json::array();
    bool achievement_notification_popup_active = false;
    bool achievement_notification_retry_scheduled = false;
};

}  // namespace quelvar::app::state
