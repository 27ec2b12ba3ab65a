// The content column: which mode's screen is on top, with the placeholder page and the tab bar.
#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/content_switch_rules.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "app/screens/main_window/presenter_inputs.h"

namespace quelvar::app {

namespace mw = main_window;

void UIMixin::update_main_content_mode() {
    QuelvarApp& app = self();
    if (app.defer_startup_refresh("update_main_content_mode")) return;
    mw::MainWindowPresenter* presenter = app.main_window.presenter.get();
    if (!presenter || !presenter->built()) return;
    mw::ContentSwitchPlan plan = mw::plan_content_switch(mw::content_switch_state_of(app));
    // The screen to show is built now when it is not yet; one whose build fails leaves its mode
    // the placeholder page, as a screen that failed at start-up does.
    if (!plan.show.empty() && !ensure_custom_tk_frame(plan.show))
        plan = mw::plan_content_switch(mw::content_switch_state_of(app));
    if (plan.show_cover_first) {
        show_mode_transition_cover();
        presenter->raise_cover();
    }
    for (const std::string& screen : plan.hides) hide_custom_tk_frame(screen);
    presenter->hide_placeholder();
    if (!plan.show.empty()) {
        show_custom_tk_frame(plan.show);
    } else if (plan.placeholder) {
        presenter->show_placeholder();
    }
    if (plan.tab_bar_wanted) {
        presenter->show_tab_bar();
        if (presenter->cover_shown()) presenter->raise_cover();
    } else {
        presenter->hide_tab_bar();
    }
    app.refresh_mode_tab_bar();
    presenter->settle_content_column();
}

}  // namespace quelvar::app
