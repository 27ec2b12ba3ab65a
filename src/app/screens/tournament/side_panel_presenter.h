#pragma once
// The side panel of the tournament screen over the application's state: the title and the
// switch, the co-op stage line, the table of the view in force, the switch's click and the
// click on a co-op exclusion cross. A refresh builds the table's rows from the application and
// hands the panel a new table only when the rows differ; the panel lays them out at its width
// and keeps that, so a resize repaints without coming back here. Main thread only.
#include <cstdint>
#include <optional>

#include "app/screens/tournament/side_panel_rules.h"
#include "app/screens/tournament/tournament_view_state.h"

namespace quelvar::ui::tournament {
class SidePanel;
}

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::app::tournament {

class SidePanelPresenter {
public:
    // Wires the panel's switch and canvas to this presenter; both must outlive it.
    SidePanelPresenter(QuelvarApp& app, ui::tournament::SidePanel& panel, TournamentViewState& view);
    SidePanelPresenter(const SidePanelPresenter&) = delete;
    SidePanelPresenter& operator=(const SidePanelPresenter&) = delete;

    // The title and switch, the stage line and the table.
    void refresh();
    // The title and switch only.
    void refresh_side_title();
    // The texts of the panel's own widgets (the table's headers follow with the next refresh).
    void refresh_localization();

    // The switch: the other table of the current play (the application refuses during a spin).
    void on_toggle_click();
    // A click on the canvas at (x, y): on an exclusion cross, asks the application to remove
    // that participant; anywhere else nothing.
    void on_canvas_click(int x, int y);

    // Which table the application's state asks for now.
    SideTable current_table() const;
    // Times the rows were built from the application's state (tests and the benchmark).
    std::uint64_t models_built() const { return models_built_; }

private:
    SideTableModel build_model(SideTable table) const;
    rules::PointsMap points_map() const;

    QuelvarApp& app_;
    ui::tournament::SidePanel& panel_;
    TournamentViewState& view_;
    std::optional<SideTableModel> shown_;
    std::uint64_t models_built_ = 0;
};

}  // namespace quelvar::app::tournament
