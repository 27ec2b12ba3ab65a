#pragma once
// Named diagnostics of the main window: every occurrence is counted, and at most one line per
// name is written per interval, carrying the count so far (the suppressed occurrences
// included). Main thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/shell/app_log.h"

namespace quelvar::app::main_window {

class UiDiagnosticLog {
public:
    using Writer = std::function<void(const std::string& line)>;
    // `clock` a monotonic clock; `write` where lines go (log_event in the program).
    UiDiagnosticLog(DiagnosticThrottle::Clock clock, Writer write);

    // "diagnostic UI <name>: count=<n>", then a blank and `detail` when there is one.
    void log(const std::string& name, std::string_view detail = {}, double interval_seconds = 1.0);
    int count(std::string_view name) const;

private:
    DiagnosticThrottle throttle_;
    Writer write_;
    std::map<std::string, int, std::less<>> counts_;
};

}  // namespace quelvar::app::main_window
