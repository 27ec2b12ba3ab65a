#pragma once
// The achievement notification queue's decisions: which items it takes (one per achievement and
// tier, one per insignia key), what blocks a popup now, what a star popup says, and which tiers
// a closed popup records as announced.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::modes::achievements {

using ordered_json = nlohmann::ordered_json;

// "achievement" unless the item says otherwise (trimmed, lower-cased).
std::string notification_type(const ordered_json& item);

struct QueueAppend {
    ordered_json queue = ordered_json::array();
    std::vector<std::string> log_lines;
};
// The queue with the new star items appended (duplicates of a queued id and tier refused).
[[nodiscard]] QueueAppend append_achievement_notifications(const ordered_json& queue, const ordered_json& notifications);
// The insignia item of the achievements mode, or nothing for another level or mode.
std::optional<ordered_json> achievement_insignia_notification(std::string_view level, std::string_view insignia_key);
bool queue_holds_notification_key(const ordered_json& queue, const std::string& key);

// The ten reasons a popup waits, in their order.
struct BlockerState {
    bool dialog_active = false;
    bool result_dialog_pending = false;
    bool popup_active = false;
    bool competition_popup_active = false;
    bool startup_steam_check = false;
    bool prelaunch_steam_check = false;
    bool pending_stage_start = false;
    bool awaiting_race_result = false;
    bool ac_running = false;
    bool submit_dialog_open = false;
};
std::vector<std::string> notification_blockers(const BlockerState& state);
// "dialog_active,popup_active", or "unknown" for none.
std::string blockers_text(const std::vector<std::string>& blockers);

struct StarPopupFields {
    std::int64_t stars = 0;   // as stored, unclamped
    std::string stars_icons;  // one to three stars
    std::string name;
};
StarPopupFields star_popup_fields(const ordered_json& item);

// The announced tiers after the popup of `tier` closed: that tier alone with sequential
// catch-up, else every tier up to it; sorted.
ordered_json notified_tiers_after_popup(const ordered_json& notified, std::int64_t tier, bool sequential);

}  // namespace quelvar::modes::achievements
