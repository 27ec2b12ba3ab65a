#pragma once
// A stand-in for the hosted competition backend on 127.0.0.1: the paths, parameters, bodies and
// codes the client relies on, over a small stateful model (videos, submissions, strikes, bans,
// access answers, maintenance), plus scripted answers for the failures a test needs. It records
// every request. Moderation goes through the methods below, or the /__control routes when it
// runs as its own program.
#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::testing {

using ordered_json = nlohmann::ordered_json;

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;  // raw, as sent
    std::multimap<std::string, std::string> headers;
    std::string body;
    std::string header(const std::string& name) const;
};

// An answer a test sets for one method and path, in place of the model's.
struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    int delay_ms = 0;
    bool drop_mid_answer = false;  // sends the status and half the body, then closes
    // A long answer: `body`, then `filler` `repeat` times (or until the client goes away when
    // `endless`), then `tail`; in chunks, no length told ahead, when `chunked` or `endless`.
    std::string filler{};
    std::uint64_t repeat = 0;
    std::string tail{};
    bool chunked = false;
    bool endless = false;
    std::string location{};  // a Location header, for a redirect
};

struct StandInVideo {
    std::string channel_id;
    std::string channel_title;
    std::string thumbnail_url;
    bool has_required_tag = true;
    std::string error_code;  // a validation refusal such as "youtube_video_too_short"
};

class StandInBackend {
public:
    static constexpr const char* DEFAULT_KEY = "stand-in-publishable-key";

    explicit StandInBackend(std::string key = DEFAULT_KEY, const std::string& host = "127.0.0.1", int port = 0,
                            bool control_routes = false);
    ~StandInBackend();
    StandInBackend(const StandInBackend&) = delete;
    StandInBackend& operator=(const StandInBackend&) = delete;

    std::string url() const;
    int port() const { return port_; }
    const std::string& key() const { return key_; }
    void stop();

    void script(const std::string& method, const std::string& path, ScriptedAnswer answer);
    void clear_scripts();
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests_to(const std::string& path) const;
    void clear_requests();
    // What the long answers have handed to the connection so far.
    std::uint64_t streamed_bytes() const { return streamed_bytes_->load(); }

    // The model.
    void set_maintenance(bool on);
    void add_video(const std::string& video_id, StandInVideo video);
    void set_access_answer(const std::string& channel_id, ordered_json answer);
    void ban_channel(const std::string& channel_id);
    void add_strike(const std::string& channel_id, const std::string& reason);
    bool accept_submission(const std::string& submission_id);
    bool reject_submission(const std::string& submission_id, const std::string& reason);
    bool hide_submission(const std::string& submission_id, const std::string& reason);
    // A moderator lifts the hiding: the row is public again and its restore request settled.
    bool restore_submission(const std::string& submission_id);
    // A public row of another player, accepted at once.
    std::string add_accepted_row(ordered_json row);
    std::vector<ordered_json> submissions() const;

private:
    void install_routes(bool control_routes);
    void handle(const httplib::Request& req, httplib::Response& res);
    bool model_answer(const httplib::Request& req, httplib::Response& res);

    std::string key_;
    httplib::Server server_;
    int port_ = 0;
    std::string host_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, ScriptedAnswer> scripts_;  // "METHOD path"
    bool maintenance_ = false;
    std::map<std::string, StandInVideo> videos_;
    std::map<std::string, ordered_json> access_answers_;
    std::map<std::string, bool> banned_;
    std::vector<ordered_json> submissions_;
    std::vector<ordered_json> strikes_;
    std::vector<ordered_json> reports_;
    std::vector<ordered_json> restore_requests_;
    int next_id_ = 1;
    std::shared_ptr<std::atomic<std::uint64_t>> streamed_bytes_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace quelvar::testing
