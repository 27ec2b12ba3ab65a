// Operations of later subsystems that the start-up and the shutdown call. Each one here has
// the least behaviour its callers need and is marked "awaiting" in its body and listed in
// AWAITING.md: the work item of its subsystem replaces it with the real thing.
#include <stdexcept>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"

namespace quelvar::app {

// ---------------------------------------------------------------- game session and AI mods

// ---------------------------------------------------------------- mode bases


}  // namespace quelvar::app
