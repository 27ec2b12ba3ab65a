/*
 * Feeds the side panel: it picks the table that the current play and mode ask for, collects the
 * rows into a model, and gives the panel a new drawing function when that model differs from the
 * last one handed over. The title and stage line are set on every refresh, outside that
 * comparison. Clicks go the other way: the switch asks the application to change mode, and a
 * canvas click is matched with the drawn hit boxes and checked against the current role and phase
 * before a removal is asked for. Standard exceptions while loading points or records leave a table
 * with less in it instead of stopping the refresh.
 */
#include "app/screens/tournament/side_panel_presenter.h"

#include <exception>
#include <string>

#include "app/hub/quelvar_app.h"
#include "ui/screens/tournament/side_panel.h"

namespace quelvar::app::tournament {

SidePanelPresenter::SidePanelPresenter(QuelvarApp& app, ui::tournament::SidePanel& panel, TournamentViewState& view)
    : app_(app), panel_(panel), view_(view) {
    panel_.set_on_toggle([this] { on_toggle_click(); });
    panel_.set_on_canvas_click([this](int x, int y) { on_canvas_click(x, y); });
}

// Derived from the application on each call and not cached, so the click handler sees a mode that
// changed after the last refresh.
SideTable SidePanelPresenter::current_table() const {
    return side_table(app_.coop.coop_mode_active, app_.tournament.tournament_side_panel_mode,
                      app_.coop.coop_side_panel_mode);
}

void SidePanelPresenter::refresh_side_title() {
    const SideTitle title = side_title(current_table(), app_.tournament.spin_animation_active);
    panel_.set_toggle(QString::fromStdString(app_.tr(title.toggle_key)), title.toggle_enabled);
    panel_.set_title(QString::fromStdString(app_.tr(title.title_key)));
}

// The table's header texts are part of its model, so after a language change the comparison in
// refresh() finds a difference and hands over a new table.
void SidePanelPresenter::refresh_localization() { refresh_side_title(); }

void SidePanelPresenter::refresh() {
    refresh_side_title();
    const SideTable table = current_table();
    QString stage_text;
    // Without a stage line for this table the text stays empty, and setting it replaces a line
    // left from an earlier refresh.
    if (const auto line = coop_stage_line(table, app_.progress.coop_progress, app_.get_coop_phase(),
                                          app_.get_tournament_stage_count())) {
        stage_text = QString::fromStdString(app_.tr("coop_leaderboard_stage",
                                {{"current", std::to_string(line->current)}, {"total", std::to_string(line->total)}}));
    }
    panel_.set_stage_line(stage_text);

    SideTableModel model = build_model(table);
    ++models_built_;
    // Returning here leaves the panel with the drawing function it has. The comparison also
    // catches a change of table type, since variants holding different alternatives are unequal.
    if (shown_ && *shown_ == model) return;
    // A copy stays here for the next comparison while the original moves into the closure, which
    // then owns its rows and can draw at another size after this method has returned.
    shown_ = model;
    panel_.set_table(
        [model = std::move(model)](int width, int height) { return side_table_drawing(model, width, height); });
}

rules::PointsMap SidePanelPresenter::points_map() const {
    // A balance without points leaves the tables without them rather than the screen without a refresh.
    try {
        return app_.get_points_map();
    } catch (const std::exception&) {
        // An empty map gives a score table of headers alone.
        return {};
    }
}

SideTableModel SidePanelPresenter::build_model(SideTable table) const {
    switch (table) {
        case SideTable::score_table:
            return ScoreTable{app_.tr("score_table_place"), app_.tr("score_table_score"),
                              score_table_rows(points_map())};
        case SideTable::leaderboard:
        case SideTable::coop_all_time: {
            LeaderboardTable board;
            board.headers = {app_.tr("leaderboard_name"), app_.tr("leaderboard_points"),
                             app_.tr("leaderboard_restarts"), app_.tr("leaderboard_time")};
            const std::string preset = app_.get_active_tournament_preset();
            // The headers are set before the records are loaded, so a failed load still gives a
            // complete table without rows.
            try {
                if (table == SideTable::leaderboard) {
                    const std::string mode =
                        leaderboard_spin_mode(app_.tournament.spin_mode, app_.tournament.selected_leaderboard_mode);
                    board.rows = solo_leaderboard_rows(app_.get_leaderboard_records(preset, mode));
                } else {
                    board.rows = coop_all_time_rows(app_.get_coop_leaderboard_records(preset),
                                                    app_.get_effective_player_name());
                }
            } catch (const std::exception& error) {
                // The empty board is compared and handed over like any other, so rows from an
                // earlier load do not stay on screen under a failed one.
                board.rows.clear();
                app_.log_event(std::string(table == SideTable::leaderboard
                                               ? "CTk Tournament leaderboard load failed: "
                                               : "CTk Co-op all-time leaderboard load failed: ") +
                               error.what());
            }
            return board;
        }
        // Leaves the switch for the return below it, which also gives every path through the
        // function a value.
        case SideTable::coop_session:
            break;
    }
    return coop_stage_table(app_.progress.coop_progress, app_.get_coop_role(), app_.get_coop_phase(), points_map(),
                            {app_.tr("leaderboard_name"), app_.tr("leaderboard_points"), app_.tr("leaderboard_status")});
}

void SidePanelPresenter::on_toggle_click() { app_.toggle_tournament_side_panel_mode(); }

void SidePanelPresenter::on_canvas_click(int x, int y) {
    const auto hit = hit_nickname(panel_.canvas()->drawing().hit_boxes, x, y);
    if (!hit) return;
    // The crosses were drawn for the state of the last refresh; the role is asked again now.
    if (!app_.coop.coop_mode_active || current_table() != SideTable::coop_session ||
        !may_exclude_participants(app_.get_coop_role(), app_.get_coop_phase()))
        return;
    // The confirmation runs a nested loop whose refresh replaces the hit boxes: the nickname is
    // our own copy.
    const std::string nickname = *hit;
    app_.on_coop_exclude_participant(nickname);
}

}  // namespace quelvar::app::tournament
