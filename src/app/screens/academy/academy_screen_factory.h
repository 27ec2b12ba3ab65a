#pragma once
// The academy screen as the main window gets it: the widget, its presenter, and the profile's
// hook that redraws the course track after an avatar change while the screen is on show,
// registered while both live and dropped before the presenter goes. Main thread only.
#include "app/screens/main_window/screen_factories.h"

class QWidget;

namespace quelvar::ui::academy_screen {
class AcademyScreen;
}

namespace quelvar::app::academy_screen {

class AcademyPresenter;

struct AcademyScreenParts {
    ui::academy_screen::AcademyScreen* screen = nullptr;
    AcademyPresenter* presenter = nullptr;  // owned under the screen
};

// The screen and its presenter, marked built.
AcademyScreenParts build_academy_screen(QWidget* parent, QuelvarApp& app);

// The composed screen under `root` (or `root` itself); empty when there is none.
AcademyScreenParts find_academy_screen(const QWidget* root);

// The factory registered under "academy".
main_window::ScreenFactory academy_screen_factory();

}  // namespace quelvar::app::academy_screen
