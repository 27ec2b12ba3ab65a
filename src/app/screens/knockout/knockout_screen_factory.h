#pragma once
// The knockout screen as the main window gets it: the widget, its presenter, and the hub's hooks
// into it (the reveal's slot drawing, the layer-switch cover) registered while both live and
// dropped before the presenter goes. Main thread only.
#include "app/screens/main_window/screen_factories.h"
#include "app/screens/shared/presenter_holder.h"

class QWidget;

namespace quelvar::ui::knockout {
class KnockoutScreen;
}

namespace quelvar::app::knockout {

class KnockoutPresenter;

using KnockoutScreenParts = HeldScreen<ui::knockout::KnockoutScreen, KnockoutPresenter>;

// The screen and its presenter, marked built.
KnockoutScreenParts build_knockout_screen(QWidget* parent, QuelvarApp& app);

// The composed screen under `root` (or `root` itself); empty when there is none.
KnockoutScreenParts find_knockout_screen(const QWidget* root);

// The factory registered under "knockout".
main_window::ScreenFactory knockout_screen_factory();

}  // namespace quelvar::app::knockout
