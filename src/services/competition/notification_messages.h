#pragma once
// The competition's notification queue as plain rules: when two queued notifications are the
// same news, the text of the box one shows, and what showing it records as told.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/competition/moderation_texts.h"

namespace quelvar::competition {

// "event_type", or "submission" when that is absent or empty.
std::string notification_event_type(const ordered_json& notification);

// The eleven values two notifications must share to be the same news: event type, preset,
// mode, status, reason, note, hidden reason, video id and address, submission key and
// notification key. Score, state, channel title, strike id and date do not count.
ordered_json notification_duplicate_key(const ordered_json& notification);

// The translated label of a notification's spin mode; an unknown mode reads as "single".
std::string notification_mode_label(const Translate& tr, const ordered_json& mode_id);

// The box text, lines joined by "\n"; nothing for a submission status with no text.
std::optional<std::string> format_competition_notification_message(const Translate& tr,
                                                                   const ordered_json& notification);

// What the player has been told, as the career save keeps it.
struct NotifiedRecords {
    ordered_json submissions = ordered_json::object();  // submission key -> state told
    ordered_json strike_ids = ordered_json::array();    // strike ids told, first order
    ordered_json ban_state = nullptr;                   // the ban told, or null
    // The preset's last told state to store, when a submission notification names a preset.
    std::optional<std::pair<std::string, ordered_json>> preset_state;
};
// Records a notification the player has just closed. Absent keys read as null; blank strike ids
// and ban keys record nothing.
void record_competition_notification_told(const ordered_json& notification, NotifiedRecords& records);

}  // namespace quelvar::competition
