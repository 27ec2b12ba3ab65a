#pragma once
// The spin settings card's presenter: its texts, its buttons' state from the hub (compared
// before set, so an unchanged refresh writes nothing) and its clicks, which choose the spin
// mode and start the tournament through the hub. Also answers, for the preview slots, whether
// the stage shows a spin result. Main thread only.
#include "app/screens/tournament/spin_controls_rules.h"
#include "app/screens/tournament/tournament_view_state.h"

namespace quelvar::app {
class QuelvarApp;
}
namespace quelvar::ui::tournament {
class SpinSettingsPanel;
}

namespace quelvar::app::tournament {

// The hub's fields the card's decisions read.
SpinControlsInput spin_controls_input(const QuelvarApp& app);
SpinResultInput spin_result_input(const QuelvarApp& app);
// Whether the current stage already shows a spin result (the preview slots ask this).
bool _has_spin_result(const QuelvarApp& app);
bool _is_coop_participant_racing(const QuelvarApp& app);

class SpinSettingsPresenter {
public:
    // Wires the card's clicks; the card and the hub outlive the presenter.
    SpinSettingsPresenter(QuelvarApp& app, ui::tournament::SpinSettingsPanel& panel, TournamentViewState& view);

    // The buttons' state and looks (the screen's spin controls step).
    void refresh();
    void _refresh_spin_controls() { refresh(); }
    // Every text of the card; the screen's localization calls the three parts in its own order.
    void refresh_localization();
    void localize_title();
    void localize_start_button();
    void localize_mode_buttons();

    // The clicks.
    void on_spin_mode(const std::string& mode);
    void on_start_tournament();

private:
    QuelvarApp& app_;
    ui::tournament::SpinSettingsPanel& panel_;
    TournamentViewState& view_;
};

}  // namespace quelvar::app::tournament
