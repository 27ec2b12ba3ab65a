#pragma once
// The tournament screen as the main window gets it: the frame built as a child of the content
// column, its presenter kept alive by the frame (it goes when the frame goes), and the
// window's redraw bound to the presenter's full refresh. Main thread only.
#include "app/screens/main_window/screen_factories.h"

class QWidget;

namespace quelvar::ui::tournament {
class TournamentFrame;
}

namespace quelvar::app::tournament {

class TournamentPresenter;

struct TournamentScreen {
    ui::tournament::TournamentFrame* frame = nullptr;
    TournamentPresenter* presenter = nullptr;  // owned by the frame
};

// The frame and its presenter, built; the sections' cells empty and their hooks unbound. The
// presenter is not yet marked built: whoever fills the cells does that last.
TournamentScreen build_tournament_screen(QWidget* parent, QuelvarApp& app);

// The factory registered under "tournament".
main_window::ScreenFactory tournament_screen_factory();

}  // namespace quelvar::app::tournament
