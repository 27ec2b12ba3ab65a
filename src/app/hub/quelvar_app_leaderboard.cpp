// The local leaderboard file: the best finished tournaments and the co-op personal bests.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

ordered_json QuelvarApp::load_leaderboard_data() { return ordered_json::object(); }
void QuelvarApp::save_leaderboard_data(const ordered_json& /*data*/) {}
ordered_json QuelvarApp::get_leaderboard_records(std::string_view, std::string_view) { return ordered_json::array(); }
bool QuelvarApp::append_leaderboard_record(std::string_view, std::string_view, const ordered_json&) { return false; }
void QuelvarApp::refresh_leaderboard() {}
ordered_json QuelvarApp::get_coop_leaderboard_records(std::string_view) { return ordered_json::array(); }
bool QuelvarApp::record_coop_tournament_standings(std::string_view, const ordered_json&) { return false; }

}  // namespace quelvar::app
