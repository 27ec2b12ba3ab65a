#pragma once
// The tournament screen's status panel on the application side: it fills the panel from hub
// state (the solo standings or, in co-op, the viewed player's result cards, the player menu, the
// reset button's state), re-texts it, and hands its clicks to hub operations. Every refresh
// compares before it sets, so a refresh with nothing changed sets no widget. Main thread only.
#include <string>

#include "app/screens/tournament/tournament_view_state.h"
#include "services/rules/generated.h"

namespace quelvar::ui::tournament {
class StatusPanel;
}

namespace quelvar::app {
class QuelvarApp;
}

namespace quelvar::app::tournament {

// Whether the panel is built with the developer's generated-result button: only where that
// button's operation is compiled in and the configuration turns the developer tools on.
inline bool status_panel_has_dev_button(bool dev_tools_enabled) { return QUELVAR_DEV_TOOLS_BUILT && dev_tools_enabled; }

class StatusPresenter {
public:
    // Wires the panel's clicks; sets nothing until the first refresh.
    StatusPresenter(QuelvarApp& app, ui::tournament::StatusPanel& panel, TournamentViewState& view);
    StatusPresenter(const StatusPresenter&) = delete;
    StatusPresenter& operator=(const StatusPresenter&) = delete;

    // The status step of the screen's state refresh: in co-op the cards of the viewed player,
    // otherwise the standings; the developer button (solo only), the reset button's state and
    // the co-op player menu.
    void refresh();
    // The panel's fixed texts in the current language: title, card captions, column titles,
    // the reset and developer buttons.
    void refresh_localization();

    // The panel's clicks.
    void on_reset();
    void on_dev_result();
    void on_player_chosen(const std::string& nickname);

private:
    void refresh_standings();
    void refresh_coop_cards();
    void refresh_player_menu(bool coop_active);
    void refresh_reset_button();

    QuelvarApp& app_;
    ui::tournament::StatusPanel& panel_;
    TournamentViewState& view_;
};

}  // namespace quelvar::app::tournament
