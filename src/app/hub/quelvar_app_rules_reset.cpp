// Resetting the active preset's tournament: a fresh record that keeps the
// preset's history, made the live state and saved.
#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "services/rules/preset_progress.h"
#include "services/rules/presets.h"
#include "services/rules/tournament_reset.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace {

bool is_busy(const QuelvarApp& app) {
    return rules::is_tournament_busy({app.tournament.spin_animation_active, app.tournament.awaiting_race_result,
                                      app.launch.pending_stage_start, app.launch.prelaunch_steam_check_in_progress});
}

}  // namespace

void QuelvarApp::reset_progress() {
    if (is_busy(*this)) return;
    // In co-op the tournament does not start over: its session goes back to set-up, and the
    // question says so.
    const char* question = coop.coop_mode_active ? "msgbox_delete_progress_coop" : "msgbox_delete_progress";
    if (!ui::askyesno(tr("msgbox_reset_title"), tr(question), threads.root.data())) return;
    // The box ran an event loop: a launch may have begun meanwhile.
    if (is_busy(*this)) return;

    const std::string active = get_active_tournament_preset();
    const ordered_json preserved = capture_current_preset_progress();
    const std::string current_mode = rules::reset_spin_mode(tournament.spin_mode, preserved);
    const bool coop_active = coop.coop_mode_active;
    const auto balance = [this](std::string_view key) { return get_balance_value(key); };
    ordered_json fresh = rules::build_reset_preset_progress(
        {get_default_preset_progress(), preserved, get_local_nickname(), current_mode, coop_active,
         rules::get_coop_spin_charges(balance), [this] { return get_balance_value("joker_max_charges"); }});
    if (coop_active) {
        const std::string role = get_coop_role();
        // The session travels in the co-op record, so applying the record keeps it. What a
        // finished session still owes the co-op leaderboard goes on with the set-up record (the
        // leaderboards are not the reset's), and is written after the save below.
        set_coop_progress({{"role", role.empty() ? "organizer" : role}, {"session_id", ""}, {"phase", "setup"}});
        fresh["coop_progress"] = progress.coop_progress;
        progress.preset_progress[std::string(rules::COOP_PROGRESS_PREFIX) + active] = fresh;
    } else {
        progress.preset_progress[active] = fresh;
    }
    apply_preset_progress(active);
    tournament.selected_leaderboard_mode = coop_active ? "triple" : current_mode;
    force_tournament_nickname_to_local(active, false);
    sync_ai_level_from_selected_preset();
    refresh_leaderboard();
    update_stats_label();
    save_tournament();
    if (coop_active) coop_record_due_leaderboard_rows();
    after(0, [this, active] { force_tournament_nickname_to_local(active, true); });
}

}  // namespace quelvar::app
