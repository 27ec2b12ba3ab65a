// What the bridge lessons read of the tournaments and the competition, and where their Start
// sends the player, standing in until the bridge checks are built. Each body is marked
// "awaiting" and listed in AWAITING.md.
#include <string>

#include "app/hub/quelvar_app.h"
#include "services/modes/academy/bridge_checks.h"

namespace quelvar::app {

bool AcademyModeMixin::does_any_tournament_result_meet_check(const ordered_json& /*check*/,
                                                             const ordered_json& /*leaderboard_data*/) {
    // awaiting modes/academy_bridge: never met; no finished tournament is read
    return false;
}

bool AcademyModeMixin::does_any_competition_result_meet_check(const ordered_json& /*check*/,
                                                              const ordered_json& /*lesson_id*/) {
    // awaiting modes/academy_bridge: never met; no competition record is looked up
    return false;
}

bool AcademyModeMixin::is_academy_lesson_completion_check_satisfied(const ordered_json& lesson) {
    // awaiting modes/academy_bridge: the lesson's check dispatched to the two checks above
    return academy::is_academy_lesson_completion_check_satisfied(
        lesson, [this](const ordered_json& check) { return does_any_tournament_result_meet_check(check); },
        [this](const ordered_json& check, const std::string& lesson_id) {
            return does_any_competition_result_meet_check(check, lesson_id);
        });
}

std::optional<std::string> AcademyModeMixin::apply_academy_bridge_target_mode(const ordered_json& /*lesson*/) {
    // awaiting modes/academy_bridge: nothing applied; the spin mode stays as it is
    return std::nullopt;
}

bool AcademyModeMixin::refresh_academy_bridge_progress_for_current_channel() {
    // awaiting modes/academy_bridge: nothing changes; no channel is read
    return false;
}

}  // namespace quelvar::app
