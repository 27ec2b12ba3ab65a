/*
 * Runs the tournament screen's refreshes, calling the hub, the frame, the spin presenter and the
 * section hooks in a fixed order. A full refresh sets the texts first and the state second,
 * because state steps replace some texts, such as the co-op title. Only refresh_all waits for
 * mark_built; the two partial refreshes run whenever they are called.
 */
#include "app/screens/tournament/tournament_presenter.h"

#include <chrono>
#include <cmath>
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/screens/shared/refresh_timing.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "ui/screens/tournament/tournament_frame.h"

namespace quelvar::app::tournament {

namespace tournament_presenter_detail {

// Counts from an arbitrary start, so only differences between two readings mean anything.
double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace tournament_presenter_detail

// spin_ receives view_, so view_ must stay declared before it in the class. The frame must already
// have its spin panel, which is dereferenced here.
TournamentPresenter::TournamentPresenter(QuelvarApp& app, ui::tournament::TournamentFrame& frame)
    : app_(app),
      frame_(frame),
      spin_(app, *frame.spin_panel(), view_),
      clock_(tournament_presenter_detail::monotonic_seconds) {}

void TournamentPresenter::refresh_all() {
    if (!built_) return;
    const double started_at = clock_();
    refresh_localization();
    // After the refresh, once the new texts are measured.
    frame_.queue_section_heights();
    refresh_state();
    _log_refresh_timing(started_at);
}

void TournamentPresenter::refresh_state() {
    app_.refresh_mode_tab_bar();
    _refresh_coop_panel_visibility();
    spin_._refresh_spin_controls();
    follow(steps_.refresh_coop_settings);
    follow(steps_.refresh_preview_slots);
    follow(steps_.refresh_actions);
    follow(steps_.refresh_status);
    follow(steps_.draw_side_content);
}

void TournamentPresenter::refresh_localization() {
    spin_.localize_title();
    follow(steps_.localize_coop);
    follow(steps_.localize_status);
    follow(steps_.localize_preview_slots);
    follow(steps_.localize_actions);
    follow(steps_.localize_side);
    spin_.localize_start_button();
    spin_.localize_mode_buttons();
    follow(steps_.refresh_side_title);
    follow(steps_.refresh_coop_role_menu_values);
    follow(steps_.refresh_coop_hint);
}

void TournamentPresenter::_refresh_coop_panel_visibility() { frame_.show_coop_panel(app_.coop.coop_mode_active); }

void TournamentPresenter::_log_refresh_timing(double started_at) {
    const double now = clock_();
    // After a line at 10.0 s, a refresh ending at 10.9 is skipped and one ending at 11.0 is
    // logged. Skipped ones leave the mark alone, so steady refreshing cannot silence the log.
    if (_last_refresh_log_at && now - *_last_refresh_log_at < 1.0) return;
    _last_refresh_log_at = now;
    const auto elapsed_ms = static_cast<long long>(values::round_half_even((now - started_at) * 1000.0));
    logging::logger()->debug(screen_refresh_timing_line("Tournament", elapsed_ms));
}

}  // namespace quelvar::app::tournament
