/*
 * Sends text and JSON values to one INFO logger. A keyed diagnostic first asks
 * DiagnosticThrottle::admit, whose mutex guards the times noted per key, and reaches log_event
 * only when admitted.
 */
#include "app/shell/app_log.h"

#include "core/log/logger.h"
#include "core/values.h"

namespace quelvar::app {

void log_event(std::string_view message) { logging::logger()->info(message); }

void log_event(const nlohmann::ordered_json& message) { log_event(values::to_text(message)); }

DiagnosticThrottle::DiagnosticThrottle() : DiagnosticThrottle([] { return std::chrono::steady_clock::now(); }) {}

DiagnosticThrottle::DiagnosticThrottle(Clock clock) : clock_(std::move(clock)) {}

bool DiagnosticThrottle::admit(const std::string& key, double interval_seconds) {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    const auto it = last_.find(key);
    if (it != last_.end()) {
        // With an interval of 5 s and a line noted at 10 s, a call at 14 s is dropped and one at
        // 15 s passes.
        const std::chrono::duration<double> since = now - it->second;
        if (since.count() < interval_seconds) return false;
    }
    last_.insert_or_assign(key, now);
    return true;
}

void log_backend_diagnostic(DiagnosticThrottle& store, std::string_view message, std::string_view throttle_key,
                            double throttle_seconds) {
    // Trimming first makes " disk " and "disk" share one interval.
    const std::string key = values::trim(throttle_key);
    if (!key.empty() && !store.admit(key, throttle_seconds)) return;
    log_event(message);
}

}  // namespace quelvar::app
