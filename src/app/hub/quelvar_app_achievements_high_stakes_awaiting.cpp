// What the high-stakes mode asks of the achievements, standing in until their work item replaces
// it. Each body is marked "awaiting" and listed in AWAITING.md.
#include <cstdint>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void AchievementsModeMixin::update_achievement_high_stakes_silver_best_balance(std::int64_t /*balance_value*/) {
    // awaiting modes/achievements: nothing; no statistics are kept
}

}  // namespace quelvar::app
