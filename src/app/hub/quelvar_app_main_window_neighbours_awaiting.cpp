// What the main window asks of the modes and the competition before those are built: the
// academy's refresh and its lesson auto-completion, the achievements progress of the menu
// and the competition's channel line.
#include <string>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void AcademyModeMixin::refresh_academy_state() {
    // awaiting modes/academy: the academy screen marked dirty and, when on show, redrawn forced without a context
    QuelvarApp& app = self();
    app.custom_tk_dirty("academy") = true;
    if (!app.startup.startup_progress_loading) app.refresh_custom_tk_academy_frame(nullptr, true);
}

void AcademyModeMixin::maybe_auto_complete_current_academy_lesson() {
    // awaiting modes/academy: nothing; there are no lessons to complete
}

std::string AchievementsModeMixin::get_achievements_menu_progress_text() const {
    // awaiting modes/achievements: empty; the achievements button shows its plain caption
    return {};
}

void QuelvarApp::update_competition_user_display() {
    // awaiting competition: nothing; there is no competition channel line
}

}  // namespace quelvar::app
