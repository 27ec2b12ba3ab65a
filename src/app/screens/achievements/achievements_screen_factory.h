#pragma once
// The achievements screen as the main window gets it: the tiles of the authored achievements
// read once, the widget, and its presenter held under it. Main thread only.
#include <string>
#include <vector>

#include "app/screens/main_window/screen_factories.h"
#include "app/screens/shared/presenter_holder.h"

class QWidget;

namespace quelvar::ui::achievements_screen {
class AchievementsScreen;
}

namespace quelvar::app::achievements_screen {

class AchievementsPresenter;

using AchievementsScreenParts = HeldScreen<ui::achievements_screen::AchievementsScreen, AchievementsPresenter>;

// The tiles' ids: one per authored achievement, in authored order, trimmed and lower-cased (an
// entry without one gets the empty id).
std::vector<std::string> achievement_tile_ids(const QuelvarApp& app);

// The screen and its presenter, marked built and drawn once.
AchievementsScreenParts build_achievements_screen(QWidget* parent, QuelvarApp& app);

// The composed screen under `root` (or `root` itself); empty when there is none.
AchievementsScreenParts find_achievements_screen(const QWidget* root);

// The factory registered under "achievements".
main_window::ScreenFactory achievements_screen_factory();

}  // namespace quelvar::app::achievements_screen
