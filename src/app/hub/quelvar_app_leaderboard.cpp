// The local leaderboard file: the best finished tournaments and the co-op personal bests.
#include "app/hub/quelvar_app.h"

#include "config/config.h"
#include "config/constants.h"
#include "services/results/leaderboard_file.h"

namespace quelvar::app {

namespace {

// Pairs the current leaderboard path with a legacy app path built from the same file constant. The
// loads and appends in this file take the pair, while a plain save takes the current path alone.
// The pair is built anew for each call, so it follows whatever the configuration holds then.
results::LeaderboardPaths leaderboard_paths(const config::Config& cfg) {
    return {cfg.get_leaderboard_file_path(), cfg.get_legacy_app_path(config::LEADERBOARD_FILE)};
}

// The hub's event log, for the file's own failures.
results::LogLine event_log(const QuelvarApp& app) {
    // The returned function holds a reference to the hub, not a copy, so it must not outlive it.
    // Each use here is a temporary made from *this for a single service call.
    return [&app](const std::string& line) { app.log_event(line); };
}

}  // namespace

ordered_json QuelvarApp::load_leaderboard_data() {
    return results::load_leaderboard_data(leaderboard_paths(cfg()), event_log(*this));
}

// Takes only the current path, so a save is never directed at the legacy one.
void QuelvarApp::save_leaderboard_data(const ordered_json& data) {
    results::save_leaderboard_data(cfg().get_leaderboard_file_path(), data);
}

ordered_json QuelvarApp::get_leaderboard_records(std::string_view preset_id, std::string_view spin_mode) {
    return results::get_leaderboard_records(leaderboard_paths(cfg()), event_log(*this), preset_id, spin_mode);
}

bool QuelvarApp::append_leaderboard_record(std::string_view preset_id, std::string_view mode_id,
                                           const ordered_json& record) {
    return results::append_leaderboard_record(leaderboard_paths(cfg()), event_log(*this), preset_id, mode_id, record);
}

void QuelvarApp::refresh_leaderboard() {
    sync_leaderboard_notebook();
    // The flag is raised before the refresh is requested, so the refresh already runs with the
    // frame marked as out of date.
    tournament_screen.custom_tk_tournament_dirty = true;
    refresh_custom_tk_tournament_frame(true);
}

ordered_json QuelvarApp::get_coop_leaderboard_records(std::string_view preset_id) {
    return results::get_coop_leaderboard_records(leaderboard_paths(cfg()), event_log(*this), preset_id);
}

bool QuelvarApp::record_coop_tournament_standings(std::string_view preset_id, const ordered_json& rows) {
    return results::record_coop_tournament_standings(leaderboard_paths(cfg()), event_log(*this), preset_id, rows);
}

}  // namespace quelvar::app
