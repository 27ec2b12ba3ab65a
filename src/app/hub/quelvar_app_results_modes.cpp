// The co-op, high-stakes and knockout branches of result processing and of a race that ends
// without a valid result.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void QuelvarApp::_process_coop_organizer_result(const results::RaceResultValues& /*values*/) {}
void QuelvarApp::_process_coop_participant_result(const results::RaceResultValues& /*values*/) {}
void QuelvarApp::_process_high_stakes_result(const results::RaceResultValues& /*values*/) {}
void QuelvarApp::_process_knockout_result(const results::RaceResultValues& /*values*/) {}
void QuelvarApp::_finish_high_stakes_without_result(bool /*show_message*/) {}
void QuelvarApp::_finish_knockout_without_result(bool /*show_message*/) {}
void QuelvarApp::_finish_coop_organizer_without_result(bool /*show_message*/) {}
void QuelvarApp::_finish_coop_participant_without_result(bool /*show_message*/) {}
void QuelvarApp::_on_hs_result_closed(const ordered_json& /*settlement*/) {}
void QuelvarApp::_on_ko_result_closed() {}

}  // namespace quelvar::app
