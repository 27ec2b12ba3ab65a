// Which leaderboard is shown: the local one's spin mode, kept to a running tournament's own, and
// the competition leaderboard's view and spin mode.
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/state_rules.h"
#include "config/constants.h"

namespace quelvar::app {

namespace {

// The refresh is asked for unforced, with the scope naming the one section to redraw. All the
// competition updaters below come through here, so none of them needs its own check for a missing
// screen.
void refresh_competition_section(QuelvarApp& app, std::string_view scope) {
    // Nothing while no competition screen exists (the competition is built in but switched off).
    if (app.mode_screens.refresh_custom_tk_competition_frame)
        app.mode_screens.refresh_custom_tk_competition_frame(scope, false);
}

}  // namespace

// The rule gets the present choice too, because its result overwrites that choice on every call.
// During a tournament played in one spin mode, a different stored choice is replaced by the
// tournament's.
void UIMixin::sync_leaderboard_notebook() {
    QuelvarApp& app = self();
    app.tournament.selected_leaderboard_mode = main_window::synced_leaderboard_mode(
        app.tournament.tournament_started, app.tournament.spin_mode, app.tournament.selected_leaderboard_mode);
}

void UIMixin::select_leaderboard_mode(std::string_view mode) {
    QuelvarApp& app = self();
    // Checked before anything is stored: the sync below would put the running tournament's mode
    // back over the choice anyway.
    if (app.tournament.tournament_started) return;
    app.tournament.selected_leaderboard_mode = std::string(mode);
    // The choice is stored and settled first, since the refreshes that follow are there to show
    // it.
    sync_leaderboard_notebook();
    sync_competition_leaderboard_notebook();
    app.refresh_leaderboard();
    app.update_stats_label();
    update_competition_summary();
    app.update_competition_submission_status();
    app.update_competition_access_state();
    app.update_competition_leaderboard_table();
}

void UIMixin::on_leaderboard_tab_changed() {}

void UIMixin::sync_competition_leaderboard_notebook() {
    update_competition_view_buttons();
    update_competition_mode_buttons();
}

void UIMixin::sync_competition_section_notebook() {}

void UIMixin::update_competition_section_layout() {
    update_competition_view_buttons();
    update_competition_mode_buttons();
}

// The view buttons and the mode buttons belong to the same section, so this and the next method
// ask for the same redraw.
void UIMixin::update_competition_view_buttons() { refresh_competition_section(self(), "buttons"); }

void UIMixin::update_competition_mode_buttons() { refresh_competition_section(self(), "buttons"); }

void UIMixin::update_competition_summary() { refresh_competition_section(self(), "summary"); }

void UIMixin::select_competition_leaderboard_view(std::string_view view_id) {
    QuelvarApp& app = self();
    // An unknown view returns before the store, so the saved career never receives it from here.
    if (!main_window::is_competition_leaderboard_view(view_id)) return;
    // Stored as an own string, as the view passed in may point at text that does not outlive the
    // call.
    app.competition.competition_leaderboard_view = std::string(view_id);
    update_competition_view_buttons();
    // A change of view redraws the table without asking for a load here; a change of spin mode,
    // below, does ask for one.
    app.update_competition_leaderboard_table();
    app.save_tournament();
}

void UIMixin::select_competition_leaderboard_mode(std::string_view mode_id) {
    QuelvarApp& app = self();
    // The id must name a configured spin mode; otherwise the earlier mode stays and no load is
    // started.
    if (!config::find_spin_mode(mode_id)) return;
    app.competition.competition_spin_mode = std::string(mode_id);
    update_competition_mode_buttons();
    update_competition_summary();
    app.update_competition_submission_status();
    app.update_competition_access_state();
    // Comes after the new mode is stored, so that the load is asked for with the new mode in
    // place. The save closes the change, as it does for the view.
    app.load_competition_leaderboard_for_selected_view();
    app.save_tournament();
}

}  // namespace quelvar::app
