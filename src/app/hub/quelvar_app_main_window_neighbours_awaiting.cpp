// What the main window asks of the modes and the competition before those are built: the
// achievements progress of the menu, the tournament's Solo and Co-op tabs and the competition's
// channel line.
#include <string>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

std::string AchievementsModeMixin::get_achievements_menu_progress_text() const {
    // awaiting modes/achievements: empty; the achievements button shows its plain caption
    return {};
}

void CoopTournamentMixin::select_tournament_tab(std::string_view) {
    // awaiting modes/coop: the tournament mode in solo; a wish for co-op keeps solo
    self().select_main_menu_mode("tournament");
}

void QuelvarApp::update_competition_user_display() {
    // awaiting competition: nothing; there is no competition channel line
}

}  // namespace quelvar::app
