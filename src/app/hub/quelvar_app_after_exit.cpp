// After the game's exit: the result boxes that waited for it, the main window raised over the
// game, and the restore of the weather settings and AI mods.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void QuelvarApp::show_result_message_after_ac_exit(std::string, std::string, std::function<void()>, double,
                                                   state::MessageBoxFn, int) {}
void QuelvarApp::_check_ac_exit_for_dialogs() {}
void QuelvarApp::_drain_pending_ac_exit_dialogs() {}
bool QuelvarApp::is_result_dialog_pending() const { return false; }
void QuelvarApp::bring_to_front(bool) {}
void QuelvarApp::schedule_weather_restore_after_ac_exit() {}
void QuelvarApp::cancel_weather_restore_poll() {}
void QuelvarApp::flush_all_notifications_if_safe() {}
void QuelvarApp::flush_achievement_notifications_if_safe() {}
void QuelvarApp::flush_competition_notifications_if_safe() {}

}  // namespace quelvar::app
