#pragma once
// Batching of the refreshes asked for while the application object is being built.
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::app {

// The refreshes asked for while the application object is being built: each is recorded once,
// in the order first asked for, and run once when construction ends.
class StartupRefreshBatch {
public:
    void begin();
    // While batching: records `name` and answers true (the caller skips its work).
    [[nodiscard]] bool defer(std::string_view name);
    // Ends batching and hands back the recorded names to run, the main content left out (the
    // first display of the window shows it).
    std::vector<std::string> finish();
    bool batching() const { return batching_; }
    const std::vector<std::string>& pending() const { return pending_; }

private:
    bool batching_ = false;
    std::vector<std::string> pending_;
};

}  // namespace quelvar::app
