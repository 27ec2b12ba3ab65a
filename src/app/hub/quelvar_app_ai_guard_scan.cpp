// The start-up scan of the game's script apps: every app folder that neither registry knows yet,
// or whose Lua text changed since it was judged, is analysed and recorded in the user registry.
#include <tuple>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "services/ai_guard/registry.h"

namespace quelvar::app {

void QuelvarApp::scan_unclassified_mods() {
    // The verdicts matter only through the user registry, which the race's isolation reads.
    std::ignore = ai_guard::scan_unclassified_mods(cfg().AC_PATH, ai_guard::default_registry_paths(cfg()));
}

}  // namespace quelvar::app
