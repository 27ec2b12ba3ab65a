#pragma once
// The competition screen as the main window gets it: the widget, its presenter held under it
// (found again by the holder's name) with the hub's hooks, its full redraw and its section
// refreshes. The main window builds it only while the competition is on. Main thread only.
#include "app/screens/main_window/screen_factories.h"
#include "app/screens/shared/presenter_holder.h"

class QWidget;

namespace quelvar::ui::competition_screen {
class CompetitionScreen;
}

namespace quelvar::app::competition_screen {

class CompetitionScreenPresenter;

using CompetitionScreenParts = HeldScreen<ui::competition_screen::CompetitionScreen, CompetitionScreenPresenter>;

// The screen and its presenter over the hub's hooks, marked built.
CompetitionScreenParts build_competition_screen(QWidget* parent, QuelvarApp& app);

// The composed screen under `root` (or `root` itself); empty when there is none.
CompetitionScreenParts find_competition_screen(const QWidget* root);

// The factory registered under "competition".
main_window::ScreenFactory competition_screen_factory();

}  // namespace quelvar::app::competition_screen
