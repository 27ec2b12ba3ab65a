#pragma once
// The high-stakes screen as the main window gets it: the widget, its presenter, and the hub's
// hooks into it (the reveal's slot drawing, the layer-switch cover) registered while both live
// and dropped before the presenter goes. Main thread only.
#include "app/screens/main_window/screen_factories.h"
#include "app/screens/shared/presenter_holder.h"

class QWidget;

namespace quelvar::ui::high_stakes {
class HighStakesScreen;
}

namespace quelvar::app::high_stakes {

class HighStakesPresenter;

using HighStakesScreenParts = HeldScreen<ui::high_stakes::HighStakesScreen, HighStakesPresenter>;

// The screen and its presenter, marked built.
HighStakesScreenParts build_high_stakes_screen(QWidget* parent, QuelvarApp& app);

// The composed screen under `root` (or `root` itself); empty when there is none.
HighStakesScreenParts find_high_stakes_screen(const QWidget* root);

// The factory registered under "high_stakes".
main_window::ScreenFactory high_stakes_screen_factory();

}  // namespace quelvar::app::high_stakes
