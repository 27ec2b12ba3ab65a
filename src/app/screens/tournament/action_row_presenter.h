#pragma once
// The application side of the tournament screen's action row: it reads the hub's tournament,
// spin, launch, co-op and content state, has the rules decide the row, and shows the answer on
// the row. Its click handlers call the hub's operations. It compares before it sets, so
// a refresh with nothing changed writes no widget. Main thread only.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/screens/tournament/action_row_rules.h"
#include "app/screens/tournament/tournament_view_state.h"

namespace quelvar::ui::tournament {
class ActionRow;
struct ActionRowView;
}

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::app::tournament {

class ActionRowPresenter {
public:
    // Wires the row's clicks to the handlers below.
    ActionRowPresenter(QuelvarApp& app, ui::tournament::ActionRow& row, TournamentViewState& view);
    ActionRowPresenter(const ActionRowPresenter&) = delete;
    ActionRowPresenter& operator=(const ActionRowPresenter&) = delete;

    // The row in line with the hub.
    void refresh();
    // The texts that follow the language alone: start, Save, Cancel and the warning's tooltip.
    void refresh_localization();

    // The clicks.
    void on_joker_click();
    void on_roll_click();
    void on_start_race_click();
    void on_next_stage_click();
    // Saves the pending exclusions into the custom list; a save that worked ends the edit.
    void _on_edit_save();
    // Drops the pending exclusions, unselects every toggle and restores the row.
    void _on_edit_cancel();
    // The warning: the draw's own issues when the last refresh found some, else the scan's.
    void _on_warn_click();

    // What the last refresh gathered and decided.
    ActionRowInput gather_input();
    const ActionRowDecision& last_decision() const { return decision_; }

private:
    ui::tournament::ActionRowView build_view(const ActionRowDecision& decision) const;

    QuelvarApp& app_;
    ui::tournament::ActionRow& row_;
    TournamentViewState& view_;
    ActionRowDecision decision_;
    // Kept by the last refresh outside an edit, for the warning's click.
    ordered_json warn_selection_ = ordered_json::object();
    bool warn_selection_has_issues_ = false;
    // The texts refresh_localization sets.
    struct Texts {
        std::string start_race, edit_save, edit_cancel, warning_tooltip;
    } texts_;
};

}  // namespace quelvar::app::tournament
