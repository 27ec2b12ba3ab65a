#pragma once
// What keeps a competition notification box off the screen: the same ten conditions as the
// achievement popups wait for, under the competition queue's own labels (there, its own box is
// "popup_active" and the achievement popup "achievement_popup_active").
#include <string>
#include <vector>

#include "services/modes/achievements/queue.h"

namespace quelvar::competition {

// The labels of the conditions that hold, in their fixed order.
std::vector<std::string> competition_notification_blockers(const modes::achievements::BlockerState& state);
// "dialog_active, ac_running", or "unknown" for none.
std::string competition_blockers_text(const std::vector<std::string>& blockers);

}  // namespace quelvar::competition
