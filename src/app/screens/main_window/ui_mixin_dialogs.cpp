// The information windows the main window opens: at most one of each kind, focused when asked
// again, remembered until it closes.
#include <tuple>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "config/competition_gate.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "ui/dialogs/competition_info/competition_info_dialog.h"
#include "ui/dialogs/difficulty_info/difficulty_info_dialog.h"
#include "ui/dialogs/rules_info/rules_info_dialog.h"

namespace quelvar::app {

namespace ui_mixin_dialogs {

// The competition's first visit: its screen is drawn and settled before the window comes up.
constexpr int COMPETITION_INFO_FIRST_TIME_DELAY_MS = 600;

}  // namespace ui_mixin_dialogs

namespace {

ui::info::Translate dialog_translator(const QuelvarApp& app) {
    return [&app](const std::string& key) { return app.tr(key); };
}

}  // namespace

void UIMixin::open_difficulty_info_dialog() {
    QuelvarApp& app = self();
    if (!app.main_window.presenter) return;
    ui::difficulty_info::DifficultyInfoInputs inputs{app.get_difficulty_presets(), app.cfg().APP_ASSETS_DIR,
                                                     dialog_translator(app)};
    ui::difficulty_info::open_difficulty_info_dialog(app.main_window.presenter->difficulty_info_dialog,
                                                     app.threads.root.data(), std::move(inputs));
}

void UIMixin::open_knockout_info_dialog() {
    QuelvarApp& app = self();
    if (!app.main_window.presenter) return;
    ui::rules_info::open_knockout_info_dialog(app.main_window.presenter->knockout_info_dialog,
                                              app.threads.root.data(), {dialog_translator(app)});
}

void UIMixin::open_custom_whitelist_info_dialog() {
    QuelvarApp& app = self();
    if (!app.main_window.presenter) return;
    ui::rules_info::open_custom_whitelist_info_dialog(app.main_window.presenter->custom_whitelist_info_dialog,
                                                      app.threads.root.data(), {dialog_translator(app)});
}

void UIMixin::open_competition_info_dialog() {
    // The competition is not built into this program; its information window with it.
    if (!config::competition_enabled()) return;
    QuelvarApp& app = self();
    if (!app.main_window.presenter) return;
    ui::competition_info::open_competition_info_dialog(app.main_window.presenter->competition_info_dialog,
                                                       app.threads.root.data(), {dialog_translator(app)});
}

void UIMixin::_maybe_show_competition_info_first_time() {
    if (!config::competition_enabled()) return;
    QuelvarApp& app = self();
    if (values::is_truthy(values::member(app.settings.app_settings, "competition_info_shown"))) return;
    // Stored before the window opens: once the flag is on disk the window is never offered
    // again, even when it then fails to open. A failed save leaves the flag off in memory, so
    // the next visit offers it again.
    ordered_json stored = app.normalize_app_settings(app.load_app_settings());
    stored["competition_info_shown"] = true;
    std::ignore = app.save_app_settings(stored);
    app.after(ui_mixin_dialogs::COMPETITION_INFO_FIRST_TIME_DELAY_MS, [&app] { app.open_competition_info_dialog(); });
}

}  // namespace quelvar::app
