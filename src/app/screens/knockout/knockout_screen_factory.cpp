/*
 * Describes the knockout screen once, as two names and three lambdas, and passes that one
 * description to the shared held-screen helpers that build the screen, find it and make its
 * factory. A change to the description therefore reaches all three.
 */
#include "app/screens/knockout/knockout_screen_factory.h"

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "app/screens/knockout/knockout_presenter.h"
#include "ui/screens/knockout/knockout_screen.h"
#include "ui/screens/knockout/object_names.h"

namespace quelvar::app::knockout {

namespace knockout_screen_factory_detail {

using Kind = HeldScreenKind<ui::knockout::KnockoutScreen, KnockoutPresenter>;

// Built once: the main window's refresh finds the screen through it on every call.
const Kind& knockout_kind() {
    // Initialised on the first call and kept until the program ends, so the returned reference
    // stays valid for every caller.
    static const Kind kind = [] {
        Kind kind;
        kind.screen_name = ui::knockout::names::SCREEN;
        kind.holder_name = "quelvar_knockout_presenter_holder";
        // The translation callback holds `app` by reference, so the app has to outlive the screen.
        kind.make_screen = [](QWidget* parent, QuelvarApp& app) {
            return new ui::knockout::KnockoutScreen(parent, app.cfg().DEV_TOOLS_ENABLED,
                                                    [&app](const std::string& key) { return app.tr(key); });
        };
        // `auto&` returns the app's own member; plain `auto` would hand back a copy.
        kind.slot_hook = [](QuelvarApp& app) -> auto& { return app.spin.knockout_ctk_frame; };
        kind.screen_hook = [](QuelvarApp& app) -> auto& { return app.knockout.knockout_screen; };
        return kind;
    }();
    return kind;
}

}  // namespace knockout_screen_factory_detail

using namespace knockout_screen_factory_detail;

KnockoutScreenParts build_knockout_screen(QWidget* parent, QuelvarApp& app) {
    return build_held_screen(knockout_kind(), parent, app);
}

KnockoutScreenParts find_knockout_screen(const QWidget* root) { return find_held_screen(knockout_kind(), root); }

main_window::ScreenFactory knockout_screen_factory() { return held_screen_factory(knockout_kind()); }

}  // namespace quelvar::app::knockout
