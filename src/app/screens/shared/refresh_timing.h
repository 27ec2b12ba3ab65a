#pragma once
// The screens' refresh timing lines: one wording for every screen, so that a search of the log
// finds them all ("timing Qt <screen> refresh: elapsed=<whole ms>ms"), each written at a pace of
// its screen's own, so that a storm of refreshes does not flood the log.
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/log/logger.h"

namespace quelvar::app {

inline std::string screen_refresh_timing_line(std::string_view screen, long long elapsed_ms) {
    return "timing Qt " + std::string(screen) + " refresh: elapsed=" + std::to_string(elapsed_ms) + "ms";
}

// At most one debug line per `interval`, for the refresh that began at `started`.
class RefreshTimingLog {
public:
    RefreshTimingLog(std::string screen, std::chrono::steady_clock::duration interval)
        : screen_(std::move(screen)), interval_(interval) {}

    void write(std::chrono::steady_clock::time_point started) {
        const auto now = std::chrono::steady_clock::now();
        if (last_ && now - *last_ < interval_) return;
        last_ = now;
        const double elapsed = std::chrono::duration<double, std::milli>(now - started).count();
        logging::logger()->debug(screen_refresh_timing_line(screen_, std::llround(elapsed)));
    }

private:
    std::string screen_;
    std::chrono::steady_clock::duration interval_;
    std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace quelvar::app
