// The main window's widgets: built once, after the data they show is loaded.
#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"

namespace quelvar::app {

// Creates the presenter on the first call, builds the widgets, then fills the hub's refresh slots
// and applies the texts last, when there are widgets to carry them. Until the slots are filled, a
// mode screen update finds an empty function and only marks its screen dirty.
void UIMixin::setup_ui() {
    QuelvarApp& app = self();
    if (!app.main_window.presenter) app.main_window.presenter = std::make_unique<main_window::MainWindowPresenter>(app);
    app.main_window.presenter->build();
    // The flows that refresh these screens reach them through the hub's slots.
    app.mode_screens.refresh_custom_tk_knockout_frame = [&app](bool force) { app.refresh_custom_tk_knockout_frame(force); };
    app.mode_screens.refresh_custom_tk_high_stakes_frame = [&app](bool force) {
        app.refresh_custom_tk_high_stakes_frame(force);
    };
    app.mode_screens.refresh_custom_tk_achievements_frame = [&app](bool force) {
        app.refresh_custom_tk_achievements_frame(force);
    };
    app.mode_screens.refresh_custom_tk_competition_frame = [&app](std::string_view scope, bool force) {
        app.refresh_custom_tk_competition_frame(scope, force);
    };
    app.mode_screens.refresh_mode_tab_bar = [&app] { app.main_window.presenter->refresh_tab_bar(); };
    apply_localization();
}

// The mark is set before the forced refresh, so it remains if the screen has no frame yet and the
// first show draws it.
void UIMixin::reset_preview_placeholders() {
    QuelvarApp& app = self();
    app.clear_gacha_comment();
    custom_tk_dirty("tournament") = true;
    refresh_custom_tk_tournament_frame(true);
}

// Redraws as above but leaves the gacha comment standing.
void UIMixin::update_previews() {
    custom_tk_dirty("tournament") = true;
    refresh_custom_tk_tournament_frame(true);
}

}  // namespace quelvar::app
