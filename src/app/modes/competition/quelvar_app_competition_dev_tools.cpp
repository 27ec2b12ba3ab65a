// The competition screen's developer button: a made-up finished pro tournament that reaches the
// competition's minimum score, applied as the tournament's own developer result is, so that the
// submit path can be tried without racing. Built only where the developer controls exist.
#include "services/rules/generated.h"

#if QUELVAR_DEV_TOOLS_BUILT

#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_submit_presenter.h"
#include "config/constants.h"
#include "core/values.h"

namespace quelvar::app {

void QuelvarApp::generate_competition_test_result() {
    if (!developer_tools_allow("generate_competition_test_result")) return;
    if (tournament.tournament_started || tournament.awaiting_race_result) {
        competition_submit::update_competition_status(
            *this, {}, std::string("Finish or reset the current tournament before generating a test result."));
        return;
    }
    const std::string& selected = competition.competition_spin_mode;
    const std::string mode = config::find_spin_mode(selected) ? selected : std::string(config::DEFAULT_SPIN_MODE);
    apply_generated_tournament_result(build_generated_tournament_result("pro", mode, get_competition_min_score()));
    update_competition_summary();
    update_competition_submission_status();
    update_competition_access_state();
    refresh_competition_status_context();
    if (!values::trim(competition.competition_video_url.get()).empty()) {
        competition_submit::update_competition_status(*this, "competition_status_ready");
    } else {
        competition_submit::update_competition_status(
            *this, {}, std::string("Test result generated. Paste a YouTube video URL and submit it."));
    }
}

}  // namespace quelvar::app

#endif
