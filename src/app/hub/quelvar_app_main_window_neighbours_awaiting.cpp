// What the main window asks of the modes and the competition before those are built: the
// achievements progress of the menu and the competition's channel line.
#include <string>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

std::string AchievementsModeMixin::get_achievements_menu_progress_text() const {
    // awaiting modes/achievements: empty; the achievements button shows its plain caption
    return {};
}

void QuelvarApp::update_competition_user_display() {
    // awaiting competition: nothing; there is no competition channel line
}

}  // namespace quelvar::app
