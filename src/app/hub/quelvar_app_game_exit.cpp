// The running game: its running check, the polite close after a result, and the routing of its
// exit on the main thread.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

bool QuelvarApp::is_ac_running() const { return false; }
void QuelvarApp::_log_csp_tail(int) {}
double QuelvarApp::get_ac_close_delay_for_result(std::string_view) { return 6.3; }
void QuelvarApp::request_ac_close_after_delay(double) {}
bool QuelvarApp::close_ac_gracefully(std::int64_t, std::uint64_t) { return false; }
void QuelvarApp::_on_ac_kernel_exit(std::optional<std::int64_t>) {}
void QuelvarApp::_handle_standard_race_kernel_exit(std::optional<std::int64_t>) {}

}  // namespace quelvar::app
