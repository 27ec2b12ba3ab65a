/*
 * Builds the achievements screen together with its presenter, finds the pair again from a widget
 * tree, and wraps both functions into the factory the main window uses. The presenter is handed to
 * a holder found by HOLDER_NAME, and callers only get plain pointers to screen and presenter. The
 * tile ids given to the screen and to the presenter come from one list, so both count the tiles in
 * the same order.
 */
#include "app/screens/achievements/achievements_screen_factory.h"

#include <memory>

#include "app/hub/quelvar_app.h"
#include "app/screens/achievements/achievements_presenter.h"
#include "config/config.h"
#include "services/modes/achievements/readings.h"
#include "ui/screens/achievements/achievements_screen.h"
#include "ui/screens/achievements/object_names.h"

namespace quelvar::app::achievements_screen {

namespace achievements_screen_factory_detail {

// build_achievements_screen names the holder with this and find_achievements_screen looks for it;
// both must use the same name.
constexpr std::string_view HOLDER_NAME = "quelvar_achievements_presenter_holder";
using Holder = presenter_holder_detail::PresenterHolder<AchievementsPresenter>;

}  // namespace achievements_screen_factory_detail

using namespace achievements_screen_factory_detail;
namespace as = ui::achievements_screen;

std::vector<std::string> achievement_tile_ids(const QuelvarApp& app) {
    std::vector<std::string> ids;
    // An entry without an id is kept rather than skipped, so positions match the authored list.
    for (const nlohmann::ordered_json& row : app.get_authored_achievements_list())
        ids.push_back(modes::achievements::loose_key(modes::achievements::field(row, "achievement_id")));
    return ids;
}

AchievementsScreenParts build_achievements_screen(QWidget* parent, QuelvarApp& app) {
    // The tiles are fixed here: the authored list is read once, when the screen is built.
    std::vector<std::string> ids = achievement_tile_ids(app);
    auto* screen = new as::AchievementsScreen(parent, ids, app.cfg().DEV_TOOLS_ENABLED);
    // Its style sheet is applied now, not at the first show, so it keeps the opaque fill the
    // window gives each stacked screen.
    screen->ensurePolished();
    // `ids` is moved away here, so the screen above has to be constructed from it first.
    auto* holder = new Holder(*screen, HOLDER_NAME, std::make_unique<AchievementsPresenter>(app, *screen, std::move(ids)),
                              nullptr);
    presenter_holder_detail::tie_to_hub_life(app, holder);
    // Must come before refresh_all, which returns at once on a presenter not marked built and
    // would leave the first view undrawn.
    holder->presenter()->mark_built();
    holder->presenter()->refresh_all();
    return {screen, holder->presenter()};
}

AchievementsScreenParts find_achievements_screen(const QWidget* root) {
    auto* screen = dynamic_cast<as::AchievementsScreen*>(presenter_holder_detail::find_named_widget(root, as::names::SCREEN));
    if (!screen) return {};
    auto* holder = dynamic_cast<Holder*>(presenter_holder_detail::find_holder(*screen, HOLDER_NAME));
    // A screen found without its holder is still returned, with a null presenter, so callers have
    // to check the two separately.
    return {screen, holder ? holder->presenter() : nullptr};
}

main_window::ScreenFactory achievements_screen_factory() {
    return held_screen_factory<as::AchievementsScreen, AchievementsPresenter>(&build_achievements_screen,
                                                                              &find_achievements_screen);
}

}  // namespace quelvar::app::achievements_screen
