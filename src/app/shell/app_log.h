#pragma once
// How the application object, its screens and dialogs write into the application log: one
// INFO line on "quelvar" per call, the text exactly as given. log_backend_diagnostic also
// stays quiet about a keyed notice that was written less than its interval ago, so that
// bursts of the same backend complaint make one line. Any thread may call either.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::app {

// One INFO record on the logger "quelvar", with no prefix of our own.
void log_event(std::string_view message);
inline void log_event(const char* message) { log_event(std::string_view(message ? message : "")); }
inline void log_event(const std::string& message) { log_event(std::string_view(message)); }
// Any other value by its stored-text form (42 -> "42", true -> "True").
void log_event(const nlohmann::ordered_json& message);

// When each throttle key last let a line through. Measured on a monotonic clock: a wall clock
// set back would silence a key for as long as it was set back. One lock covers the look-up,
// the comparison and the update, so two threads with the same key write one line between them.
class DiagnosticThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    DiagnosticThrottle();
    // Tests pass a clock they move by hand.
    explicit DiagnosticThrottle(Clock clock);

    // True, and the time noted, when `key` last passed at least `interval_seconds` ago or never
    // passed. A dropped call changes nothing: the silence runs from the last line written.
    [[nodiscard]] bool admit(const std::string& key, double interval_seconds);

private:
    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> last_;
};

// log_event unless `throttle_key`, trimmed, is not empty and `store` says the key's interval
// has not passed. Keys keep their case; a blank key never throttles and leaves the store alone.
void log_backend_diagnostic(DiagnosticThrottle& store, std::string_view message, std::string_view throttle_key = {},
                            double throttle_seconds = 0.0);

}  // namespace quelvar::app
