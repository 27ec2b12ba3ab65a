#pragma once
// The tournament screen as the main window gets it: the frame with every section in its cell,
// the screen's presenter and the sections' presenters bound together (refresh steps, the links
// between sections), and the hub's hooks into the screen registered while it lives (the spin
// animation's slot setters, the co-op hint line, the layer cover). The frame owns it all and
// lets the presenters go before its widgets. Main thread only.
#include "app/screens/main_window/screen_factories.h"

class QWidget;

namespace quelvar::ui::tournament {
class TournamentFrame;
class PreviewPanel;
class ActionRow;
class StatusPanel;
class SidePanel;
class CoopSettingsPanel;
}  // namespace quelvar::ui::tournament

namespace quelvar::app::tournament {

class TournamentPresenter;
class PreviewSlotsPresenter;
class ActionRowPresenter;
class StatusPresenter;
class SidePanelPresenter;
class CoopPanelPresenter;

struct TournamentScreen {
    ui::tournament::TournamentFrame* frame = nullptr;
    TournamentPresenter* presenter = nullptr;  // owned by the frame
    // The sections, owned by the frame; their presenters, kept by `presenter`.
    ui::tournament::PreviewPanel* preview = nullptr;
    ui::tournament::ActionRow* actions = nullptr;
    ui::tournament::StatusPanel* status = nullptr;
    ui::tournament::SidePanel* side = nullptr;
    ui::tournament::CoopSettingsPanel* coop = nullptr;
    PreviewSlotsPresenter* slots_presenter = nullptr;
    ActionRowPresenter* actions_presenter = nullptr;
    StatusPresenter* status_presenter = nullptr;
    SidePanelPresenter* side_presenter = nullptr;
    CoopPanelPresenter* coop_presenter = nullptr;
};

// The whole screen, composed; the presenter is not yet marked built (the factory does that
// last), so a refresh before then does nothing.
TournamentScreen build_tournament_screen(QWidget* parent, QuelvarApp& app);

// The composed screen whose frame is `frame` or lies under it (the window's root, say); null
// when there is none.
const TournamentScreen* find_tournament_screen(const QWidget* root);

// The factory registered under "tournament".
main_window::ScreenFactory tournament_screen_factory();

}  // namespace quelvar::app::tournament
