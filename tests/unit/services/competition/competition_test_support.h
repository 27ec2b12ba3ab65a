#pragma once
// What the competition client's tests share: a client aimed at the stand-in backend on its own
// breaker, a transport that proves nothing is sent, and a collected diagnostics log.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fixtures/manual_clock.h"
#include "fixtures/workers_settled.h"
#include "services/competition/backend_channel.h"
#include "stand_in_backend.h"

namespace quelvar::testing {

// The backend addresses the hub's tests count requests to.
namespace backend_paths {
inline constexpr const char* kView = "/rest/v1/competition_leaderboard_view";
inline constexpr const char* kAvatar = "/functions/v1/youtube-channel-avatar";
inline constexpr const char* kAccess = "/rest/v1/rpc/competition_check_user_access";
inline constexpr const char* kSubmit = "/functions/v1/submit-competition-result";
inline constexpr const char* kValidate = "/functions/v1/youtube-validate-video";
inline constexpr const char* kRestore = "/functions/v1/submit-competition-restore-request";
}  // namespace backend_paths

// Counts what reaches it and answers nothing; the shipped configuration must never get here.
class CountingTransport final : public competition::HttpTransport {
public:
    competition::HttpExchange send(const competition::HttpRequest&, double, std::size_t) override {
        ++calls;
        competition::HttpExchange exchange;
        exchange.transport_failed = true;
        exchange.error = "the counting transport sends nothing";
        return exchange;
    }
    int calls = 0;
};

struct DiagnosticLines {
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
    competition::BackendChannel::Logger logger() const {
        return [mutex = mutex, lines = lines](const std::string& line) {
            std::lock_guard lock(*mutex);
            lines->push_back(line);
        };
    }
    std::vector<std::string> all() const {
        std::lock_guard lock(*mutex);
        return *lines;
    }
    std::vector<std::string> containing(const std::string& part) const {
        std::vector<std::string> found;
        for (const auto& line : all()) {
            if (line.find(part) != std::string::npos) found.push_back(line);
        }
        return found;
    }
};

// A client of its own breaker (on a manual clock) and the real libcurl transport.
struct ClientRig {
    ManualClock clock;
    std::unique_ptr<competition::BackendChannel> channel =
        std::make_unique<competition::BackendChannel>(clock.fn());
    DiagnosticLines diagnostics;
    competition::BackendClient client;

    explicit ClientRig(const std::string& url, const std::string& key = StandInBackend::DEFAULT_KEY) {
        clock.set(1'800'000'000.0);
        channel->set_diagnostic_logger(diagnostics.logger());
        client.config.url = url;
        client.config.publishable_key = key;
        client.config.youtube_proxy_enabled = true;
        client.channel = channel.get();
    }

    // Last, so that it goes first: the channel and the clock outlive every worker given them.
    WorkersSettled settled;
};

}  // namespace quelvar::testing
