// The menu column's refresh: the active mode lit, the texts current, navigation locked while a
// slot spin runs or the overlay set-up holds the window.
#include "app/dialogs/settings/settings_presenter.h"
#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "app/screens/main_window/menu_rules.h"
#include "app/screens/main_window/presenter_inputs.h"

namespace quelvar::app {

namespace mw = main_window;

void UIMixin::update_main_menu_buttons() {
    QuelvarApp& app = self();
    if (app.defer_startup_refresh("update_main_menu_buttons")) return;
    mw::MainWindowPresenter* presenter = app.main_window.presenter.get();
    if (!presenter || !presenter->built()) return;
    const mw::MainMenuLooks looks = mw::main_menu_looks(mw::main_menu_state_of(app), mw::translator(app));
    presenter->show_menu_looks(looks);
    refresh_global_difficulty_dropdown(looks.navigation_locked);
    if (auto* dialog = settings_dialog::presenter_of(app.settings.settings_dialog.data()))
        dialog->set_navigation_locked(!looks.progress_buttons_enabled);
}

}  // namespace quelvar::app
