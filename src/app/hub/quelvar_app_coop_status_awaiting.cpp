// What the tournament screen's status panel asks of the co-op tournament. It stands in until
// the co-op work item replaces it, its body marked "awaiting" and listed in AWAITING.md.
#include <string>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void CoopTournamentMixin::select_coop_result_view_player(std::string_view nickname) {
    // awaiting modes/coop: nothing; the pick is logged and the cards keep their player
    self().log_event("Co-op result view player picked: " + std::string(nickname));
}

}  // namespace quelvar::app
