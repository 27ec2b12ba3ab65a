#pragma once
// Achievement notifications waiting to be shown.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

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

}  // namespace quelvar::app::state
