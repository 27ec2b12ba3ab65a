// The process entry.
#include "app/startup.h"
#include "services/logger.h"

int main() {
    const auto& cfg = quelvar::app::start_configuration_and_log();
    auto log = quelvar::logging::logger();
    log->info("Game folder: {}", cfg.AC_PATH.string());
    log->info("Overlay folder: {}", cfg.MOD_DIR.string());
    log->info("User data folder: {}", cfg.APPDATA_DIR.string());
    return 0;
}
