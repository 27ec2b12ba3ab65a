#include "services/competition/notification_blockers.h"

namespace quelvar::competition {

std::vector<std::string> competition_notification_blockers(const modes::achievements::BlockerState& state) {
    // The achievement queue's words in its order; only the two popups are named the other way round.
    std::vector<std::string> labels = modes::achievements::notification_blockers(state);
    for (std::string& label : labels) {
        if (label == "popup_active") {
            label = "achievement_popup_active";
        } else if (label == "competition_popup_active") {
            label = "popup_active";
        }
    }
    return labels;
}

std::string competition_blockers_text(const std::vector<std::string>& blockers) {
    if (blockers.empty()) return "unknown";
    std::string text;
    for (const std::string& label : blockers) text += (text.empty() ? "" : ", ") + label;
    return text;
}

}  // namespace quelvar::competition
