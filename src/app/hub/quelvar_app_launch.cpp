// The launch road's start: the tournament's start handler, the pre-launch pipeline that waits
// for Steam and resolves elevation conflicts, and the stage start and cancel.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void QuelvarApp::launch_ac() {}
void QuelvarApp::begin_prelaunch_steam_check(std::string_view) {}
void QuelvarApp::_run_prelaunch_steam_check() {}
void QuelvarApp::finish_prelaunch_steam_check(bool) {}
ordered_json QuelvarApp::_rollback_prelaunch_state(std::string_view) { return nullptr; }
void QuelvarApp::_resume_prelaunch_mode(std::string_view, const ordered_json&) {}
void QuelvarApp::_abort_pending_launch(std::string_view, std::string_view) {}
QPointer<QWidget> QuelvarApp::show_cm_uac_resolution_dialog(std::function<void()>, std::function<void()>) {
    return nullptr;
}
QPointer<QWidget> QuelvarApp::show_steam_uac_resolution_dialog(std::function<void()>, std::function<void()>,
                                                               std::string_view) {
    return nullptr;
}
void QuelvarApp::_handle_prelaunch_cm_uac_mismatch(std::string_view) {}
void QuelvarApp::_handle_prelaunch_steam_uac_mismatch(std::string_view, std::string_view) {}
ui::elevation::ElevationServices QuelvarApp::elevation_services() { return {}; }
ui::elevation::ElevationTexts QuelvarApp::elevation_texts() const { return {}; }
bool QuelvarApp::is_launch_under_way() const { return false; }
void QuelvarApp::mark_stage_started() {}
void QuelvarApp::cancel_pending_race_launch() {}

}  // namespace quelvar::app
