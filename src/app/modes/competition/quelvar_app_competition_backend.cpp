// The hub's side of the backend client: the hook the client writes its diagnostics through.
#include "app/hub/quelvar_app.h"
#include "app/shell/app_log.h"
#include "services/competition/backend_channel.h"

namespace quelvar::app {

void CompetitionModeMixin::set_supabase_diagnostic_logger() {
    // The channel outlives any one application object (tests make many): the hook holds none.
    // The channel throttles its own lines, so each one that reaches here is an info line.
    competition::process_backend_channel().set_diagnostic_logger(
        [](const std::string& line) { app::log_event(line); });
}

}  // namespace quelvar::app
