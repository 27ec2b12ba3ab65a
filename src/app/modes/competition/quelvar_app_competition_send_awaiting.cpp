// The access check and the send after a validated video, in their least form until the sending
// is built.
#include "app/hub/quelvar_app.h"
#include "app/shell/dispatch_queue.h"

namespace quelvar::app {

void CompetitionModeMixin::_check_competition_access_and_submit_competition_result_async(
    const ordered_json&, const competition::BackendClient&, const std::shared_ptr<UiDispatcher>& dispatcher) {
    // awaiting competition: nothing is sent; the pipeline ends on the main thread with "competition_status_server_unavailable"
    QuelvarApp* app = &self();
    dispatcher->run_on_ui_thread([app] { app->end_competition_submission("competition_status_server_unavailable"); });
}

}  // namespace quelvar::app
