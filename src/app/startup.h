#pragma once
// The first steps of every run: build and install the configuration, then open the log.
#include <memory>

#include "config/config.h"

namespace quelvar::app {

// Builds the configuration from the running process, installs it for the whole process,
// sets up the log (file in the logs folder, the home folder when that cannot be made) and
// logs what the configuration found worth a warning.
const config::Config& start_configuration_and_log();

}  // namespace quelvar::app
