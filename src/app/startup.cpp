/*
 * Runs the first steps in a fixed order: the log setup takes its folder from the installed
 * configuration, and the collected warnings need the log to be open.
 */
#include "app/startup.h"

#include "services/logger.h"

namespace quelvar::app {

const config::Config& start_configuration_and_log() {
    const auto inputs = config::ConfigInputs::from_process();
    config::install(std::make_shared<const config::Config>(config::Config::build(inputs)));
    const auto& cfg = config::current();
    logging::setup_logging(cfg.IS_FROZEN_BUILD, {[&cfg] { return cfg.get_logs_path(); }, inputs.home / config::LOG_FILE});
    for (const auto& warning : cfg.startup_warnings) logging::logger()->warn(warning);
    return cfg;
}

}  // namespace quelvar::app
