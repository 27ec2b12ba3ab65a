// What the main window asks of the co-op mode and the competition before those are built: the
// tournament's Solo and Co-op tabs and the competition's channel line.
#include <string>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void CoopTournamentMixin::select_tournament_tab(std::string_view) {
    // awaiting modes/coop: the tournament mode in solo; a wish for co-op keeps solo
    self().select_main_menu_mode("tournament");
}

void CoopTournamentMixin::select_coop_mode(bool /*active*/) {
    // awaiting modes/coop: nothing; the tournament screen stays in solo
}

void QuelvarApp::update_competition_user_display() {
    // awaiting competition: nothing; there is no competition channel line
}

}  // namespace quelvar::app
