/*
 * Each occurrence is counted before the throttle is asked, so five calls at once under a
 * one-second interval write count=1, and the next admitted line reads count=6.
 */
#include "app/screens/main_window/ui_diagnostics.h"

#include <utility>

namespace quelvar::app::main_window {

UiDiagnosticLog::UiDiagnosticLog(DiagnosticThrottle::Clock clock, Writer write)
    : throttle_(std::move(clock)), write_(std::move(write)) {}

void UiDiagnosticLog::log(const std::string& name, std::string_view detail, double interval_seconds) {
    const int count = ++counts_[name];
    if (!throttle_.admit(name, interval_seconds)) return;
    if (!write_) return;
    std::string line = "diagnostic UI " + name + ": count=" + std::to_string(count);
    if (!detail.empty()) line += " " + std::string(detail);
    write_(line);
}

int UiDiagnosticLog::count(std::string_view name) const {
    // A name never logged gives 0 and gets no entry.
    const auto found = counts_.find(name);
    return found == counts_.end() ? 0 : found->second;
}

}  // namespace quelvar::app::main_window
