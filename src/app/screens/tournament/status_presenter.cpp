/*
 * Fills the status panel from hub state and passes its clicks back to the hub. A refresh gathers
 * plain inputs, lets the functions of status_rules decide what they mean, and pushes the resulting
 * texts into the panel. The co-op flag picks between result cards and standings; the reset button
 * and the player menu are set in both modes. No hub value is kept between calls, so a refresh
 * reads the state afresh.
 */
#include "app/screens/tournament/status_presenter.h"

#include "app/hub/quelvar_app.h"
#include "app/screens/tournament/status_rules.h"
#include "services/rules/tournament_reset.h"
#include "ui/screens/tournament/status_panel.h"

namespace quelvar::app::tournament {

StatusPresenter::StatusPresenter(QuelvarApp& app, ui::tournament::StatusPanel& panel, TournamentViewState& view)
    : app_(app), panel_(panel), view_(view) {
    // The callbacks hold a bare this, so the presenter has to live for as long as the panel can
    // deliver a click.
    panel_.set_on_reset([this] { on_reset(); });
    panel_.set_on_dev_result([this] { on_dev_result(); });
    panel_.set_on_player_chosen([this](const std::string& nickname) { on_player_chosen(nickname); });
}

void StatusPresenter::refresh() {
    const bool coop = app_.coop.coop_mode_active;
    panel_.set_dev_button(std::string(ui::tournament::FAKE_RESULT_BUTTON_TEXT), !coop);
    refresh_reset_button();
    refresh_player_menu(coop);
    if (coop) {
        panel_.set_content(ui::tournament::StatusContent::cards);
        refresh_coop_cards();
    } else {
        panel_.set_content(ui::tournament::StatusContent::standings);
        // The co-op cards leave their own title behind; solo play shows the plain one.
        panel_.set_title(app_.tr("tournament_result_title"));
        refresh_standings();
    }
}

void StatusPresenter::refresh_localization() {
    const bool coop = app_.coop.coop_mode_active;
    // The co-op title carries stage numbers, so it is left to refresh_coop_cards; in a full
    // refresh the state step runs after this one and sets it in the new language.
    if (!coop) panel_.set_title(app_.tr("tournament_result_title"));
    const ui::tournament::ResultCardTexts keys = result_card_caption_keys(coop);
    // refresh does not set captions, so a switch of mode reaches the first caption only through
    // here.
    panel_.set_card_captions({app_.tr(keys.stage), app_.tr(keys.score), app_.tr(keys.time), app_.tr(keys.restarts)});
    std::vector<std::string> titles;
    // These titles and the cells made by standings_view both follow TOURNAMENT_STANDINGS_VISIBLE,
    // which keeps each title over its own column.
    for (const std::string_view key : standings_header_keys()) titles.push_back(app_.tr(key));
    panel_.set_standings_headers(titles);
    refresh_reset_button();
    panel_.set_dev_button(std::string(ui::tournament::FAKE_RESULT_BUTTON_TEXT), !coop);
}

void StatusPresenter::refresh_standings() {
    const auto [rows, totals] = app_.get_current_tournament_standings_display_rows();
    panel_.set_standings(standings_view(rows, totals, app_.tr("tournament_standings_result")));
}

void StatusPresenter::refresh_coop_cards() {
    CoopCardInputs in;
    in.session = app_.progress.coop_progress;
    in.role = app_.get_coop_role();
    in.phase = app_.get_coop_phase();
    in.view_player = app_.coop.coop_result_view_player;
    in.local_stage_count = app_.get_tournament_stage_count();
    in.points = app_.get_points_map();
    const CoopCard card = coop_status_card(in);
    panel_.set_title(app_.tr("coop_result_title_stage", {{"current", std::to_string(card.current_stage)},
                                                         {"total", std::to_string(card.stage_total)}}));
    // The values must stand in the order of the captions: state, points, time, restarts.
    panel_.set_card_values({app_.tr(card.finished ? "coop_result_stage_done" : "coop_result_stage_pending"),
                            std::to_string(card.points), rules::format_time(card.time),
                            std::to_string(card.restarts)});
}

void StatusPresenter::refresh_player_menu(bool coop_active) {
    PlayerMenuInputs in;
    in.coop_active = coop_active;
    // Solo play leaves the other inputs at their defaults: coop_player_menu returns before it
    // reads them, so the session need not be copied.
    if (coop_active) {
        in.role = app_.get_coop_role();
        in.phase = app_.get_coop_phase();
        in.session = app_.progress.coop_progress;
        in.view_player = app_.coop.coop_result_view_player;
    }
    panel_.set_player_menu(coop_player_menu(in));
}

void StatusPresenter::refresh_reset_button() {
    const bool busy = rules::is_tournament_busy({app_.tournament.spin_animation_active,
                                                 app_.tournament.awaiting_race_result, app_.launch.pending_stage_start,
                                                 app_.launch.prelaunch_steam_check_in_progress});
    panel_.set_reset_button({app_.tr("btn_reset_progress"), !busy});
}

void StatusPresenter::on_reset() { app_.reset_progress(); }

// Without the developer tools the handler is empty; the same macro then makes
// status_panel_has_dev_button false, so the button is not asked for either.
void StatusPresenter::on_dev_result() {
#if QUELVAR_DEV_TOOLS_BUILT
    app_.generate_tournament_test_result();
#endif
}

void StatusPresenter::on_player_chosen(const std::string& nickname) { app_.select_coop_result_view_player(nickname); }

}  // namespace quelvar::app::tournament
