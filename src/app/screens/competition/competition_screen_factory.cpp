#include "app/screens/competition/competition_screen_factory.h"

#include <memory>

#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_screen_presenter.h"
#include "config/config.h"
#include "services/rules/generated.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/competition/object_names.h"

namespace quelvar::app::competition_screen {

namespace competition_screen_factory_detail {

constexpr std::string_view HOLDER_NAME = "quelvar_competition_presenter_holder";
using Holder = presenter_holder_detail::PresenterHolder<CompetitionScreenPresenter>;

}  // namespace competition_screen_factory_detail

namespace csf = competition_screen_factory_detail;
namespace cs = ui::competition_screen;

CompetitionScreenParts build_competition_screen(QWidget* parent, QuelvarApp& app) {
    auto* screen = new cs::CompetitionScreen(parent, QUELVAR_DEV_TOOLS_BUILT && app.cfg().DEV_TOOLS_ENABLED);
    // Polished now, not at the first show, so it keeps the opaque fill of a stacked screen.
    screen->ensurePolished();
    auto* holder =
        new csf::Holder(*screen, csf::HOLDER_NAME,
                        std::make_unique<CompetitionScreenPresenter>(app, *screen, hub_screen_hooks(app)), nullptr);
    presenter_holder_detail::tie_to_hub_life(app, holder);
    holder->presenter()->mark_built();
    // The career was loaded, and its status written, before this screen existed: Submit starts
    // from the hub's conditions, not lit by default.
    app.update_competition_submit_button_state();
    return {screen, holder->presenter()};
}

CompetitionScreenParts find_competition_screen(const QWidget* root) {
    auto* screen =
        dynamic_cast<cs::CompetitionScreen*>(presenter_holder_detail::find_named_widget(root, cs::names::SCREEN));
    if (!screen) return {};
    auto* holder = dynamic_cast<csf::Holder*>(presenter_holder_detail::find_holder(*screen, csf::HOLDER_NAME));
    return {screen, holder ? holder->presenter() : nullptr};
}

main_window::ScreenFactory competition_screen_factory() {
    main_window::ScreenFactory factory = held_screen_factory<cs::CompetitionScreen, CompetitionScreenPresenter>(
        &build_competition_screen, &find_competition_screen);
    // The full redraw comes from the shared factory; the sections reach the presenter the same way.
    factory.build = [full = factory.build](QWidget* parent, QuelvarApp& app) {
        main_window::ModeScreenParts parts = full(parent, app);
        parts.refresh_section = [screen = QPointer<QWidget>(parts.frame)](std::string_view scope) {
            if (!screen) return false;
            CompetitionScreenPresenter* presenter = find_competition_screen(screen.data()).presenter;
            return presenter ? presenter->refresh_section(scope) : is_competition_screen_section(scope);
        };
        return parts;
    };
    return factory;
}

}  // namespace quelvar::app::competition_screen
