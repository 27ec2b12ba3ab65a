/*
 * Describes the high-stakes screen in a single record (its names, how the widget is made, which
 * two hub members hold its hooks) and hands that record to the shared held-screen functions.
 * Building, finding and registering all go through the same record, so they cannot disagree on a
 * name or a hook.
 */
#include "app/screens/high_stakes/high_stakes_screen_factory.h"

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "app/screens/high_stakes/high_stakes_presenter.h"
#include "ui/screens/high_stakes/high_stakes_screen.h"
#include "ui/screens/high_stakes/object_names.h"

namespace quelvar::app::high_stakes {

namespace high_stakes_screen_factory_detail {

using Kind = HeldScreenKind<ui::high_stakes::HighStakesScreen, HighStakesPresenter>;

// Built once: the main window's refresh finds the screen through it on every call.
const Kind& high_stakes_kind() {
    static const Kind kind = [] {
        Kind kind;
        kind.screen_name = ui::high_stakes::names::SCREEN;
        kind.holder_name = "quelvar_high_stakes_presenter_holder";
        // The translator holds a reference to the hub and looks a text up on each call, so the hub
        // must outlive every copy of it.
        kind.make_screen = [](QWidget* parent, QuelvarApp& app) {
            return new ui::high_stakes::HighStakesScreen(
                parent, [&app](const std::string& key) { return app.tr(key); }, app.cfg().DEV_TOOLS_ENABLED);
        };
        // `auto&` makes each hook return the hub's own member; plain `auto` would return a copy.
        kind.slot_hook = [](QuelvarApp& app) -> auto& { return app.spin.high_stakes_ctk_frame; };
        kind.screen_hook = [](QuelvarApp& app) -> auto& { return app.high_stakes.high_stakes_ctk_frame; };
        return kind;
    }();
    return kind;
}

}  // namespace high_stakes_screen_factory_detail

using namespace high_stakes_screen_factory_detail;

HighStakesScreenParts build_high_stakes_screen(QWidget* parent, QuelvarApp& app) {
    return build_held_screen(high_stakes_kind(), parent, app);
}

HighStakesScreenParts find_high_stakes_screen(const QWidget* root) {
    return find_held_screen(high_stakes_kind(), root);
}

main_window::ScreenFactory high_stakes_screen_factory() { return held_screen_factory(high_stakes_kind()); }

}  // namespace quelvar::app::high_stakes
