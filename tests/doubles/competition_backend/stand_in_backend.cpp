/*
 * Answers HTTP requests on a local port as the competition backend would, from state held in
 * memory, so that tests can run against it. A listening thread takes each request to handle, which
 * records it, checks the key, and then plays a scripted answer if one is set for that method and
 * path, or else asks model_answer. The model reads and changes the same submissions, strikes, bans
 * and videos that the public methods fill in, all under one mutex. Moderation calls and the
 * optional control routes move a submission between pending, accepted, rejected and hidden, and
 * later reads show the result. Routes are installed before the port is bound, and stop must join
 * the thread before the object goes away.
 */
#include "stand_in_backend.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>
#include <sstream>

namespace quelvar::testing {
namespace stand_in_backend {

// Empty text gives no parts, which the leaderboard reads as "no filter" or "no column list". An
// empty part in the middle is kept and one after a last separator is not: "a,,b" gives three
// parts, "a," gives one.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

// Gives a value the form it has in a query filter: a string without its quotes, null as empty
// text, a number as its digits, so that a stored 3 matches "eq.3".
std::string text_of(const ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// A missing or non-numeric column counts as 0, so the leaderboard sort can compare rows that lack
// a time or a restart count without throwing.
double number_of(const ordered_json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The backend's error answers are the bare code.
void fail(httplib::Response& res, int status, const std::string& code) {
    res.status = status;
    res.set_content(code, "text/plain");
}

void answer_json(httplib::Response& res, const ordered_json& value, int status = 200) {
    res.status = status;
    res.set_content(value.dump(), "application/json");
}

// The false argument turns off parse exceptions; malformed text comes back as null. model_answer
// then needs a single is_object check to refuse bad JSON, an empty body, and valid JSON that is a
// list or a plain value.
ordered_json parse_body(const std::string& body) {
    ordered_json value = ordered_json::parse(body, nullptr, false);
    return value.is_discarded() ? ordered_json() : value;
}

// The smallest PNG: a channel picture for the avatar function.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR", 8) +
                         std::string("\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 17) +
                         std::string("\0\0\0\rIDATx\x9c\x63\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d", 25) +
                         std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);

// Past this an endless answer ends all the same: a client that never stops reading fails its
// test instead of taking the machine's memory.
constexpr std::uint64_t kEndlessCeiling = 512ull * 1024 * 1024;

// Sends body, then the filler repeated, then tail, without ever holding the whole answer in
// memory. It only registers a provider: httplib calls that after the handler has returned, once
// per piece, which is why everything it needs is captured by value or by shared pointer.
void stream(httplib::Response& res, const ScriptedAnswer& answer,
            const std::shared_ptr<std::atomic<std::uint64_t>>& streamed) {
    // Pieces of about 64 KiB, so that a short filler is not written a few bytes at a time.
    std::string piece;
    // The number of fillers in one piece. A 10-byte filler gives 65536 / 10 = 6553 copies, a piece
    // of 65530 bytes; a filler above 64 KiB would divide to 0, and the max makes it one copy per
    // piece.
    std::uint64_t per_piece = 1;
    if (!answer.filler.empty()) {
        per_piece = std::max<std::uint64_t>(1, (64 * 1024) / answer.filler.size());
        for (std::uint64_t i = 0; i < per_piece; ++i) piece += answer.filler;
    }
    // An endless answer gets a count it cannot reach in practice, so the byte ceiling is what ends
    // its filler.
    const std::uint64_t copies = answer.endless ? std::numeric_limits<std::uint64_t>::max() : answer.repeat;
    // How far the answer has got. One cursor belongs to one answer, so two clients fetching the
    // same scripted path do not disturb each other.
    struct Cursor {
        int stage = 0;  // the head, the filler, the tail
        std::uint64_t copies_sent = 0;
        std::uint64_t bytes = 0;
    };
    // Shared, because httplib keeps the provider as a copyable function: each copy has to advance
    // the same position, and the position has to outlive this call.
    auto cursor = std::make_shared<Cursor>();
    // Does at most one write per call and moves the cursor before writing. A true result means
    // "call again", also when an empty body or tail left nothing to write; a false one from the
    // sink means the client is gone and ends the transfer.
    auto next = [answer, piece, per_piece, copies, cursor, streamed](httplib::DataSink& sink) {
        const auto write = [&](const std::string& bytes) {
            // Both counts rise before the write, so they tell what was offered to the connection,
            // including a last piece that failed. The outer count is atomic because several
            // answers may be streaming on different server threads.
            cursor->bytes += bytes.size();
            streamed->fetch_add(bytes.size());
            return sink.write(bytes.data(), bytes.size());
        };
        if (cursor->stage == 0) {
            cursor->stage = 1;
            return answer.body.empty() || write(answer.body);
        }
        // The ceiling is compared before a piece is written, so the filler may pass it by up to
        // one piece. After it, or after the last copy, the calls fall through to the tail.
        if (cursor->stage == 1 && cursor->copies_sent < copies && cursor->bytes < kEndlessCeiling &&
            !answer.filler.empty()) {
            // With 10000 copies of a 10-byte filler, the first call sends 6553 and the second
            // finds 3447 left, fewer than a full piece, and builds just those. The total is thus
            // exact, as the declared length below requires.
            const std::uint64_t left = copies - cursor->copies_sent;
            if (left >= per_piece) {
                cursor->copies_sent += per_piece;
                return write(piece);
            }
            cursor->copies_sent = copies;
            std::string rest;
            for (std::uint64_t i = 0; i < left; ++i) rest += answer.filler;
            return write(rest);
        }
        if (cursor->stage == 1) {
            cursor->stage = 2;
            return answer.tail.empty() || write(answer.tail);
        }
        return false;
    };
    // An endless answer has no length to declare, so it is sent in chunks even when the script did
    // not ask for that.
    if (answer.chunked || answer.endless) {
        res.set_chunked_content_provider(answer.content_type, [next, cursor](std::size_t, httplib::DataSink& sink) {
            // Chunked answers carry no length, so the client learns of the end from done();
            // without it httplib would keep asking for more.
            if (cursor->stage == 2) {
                sink.done();
                return true;
            }
            return next(sink);
        });
        return;
    }
    // Must equal the sum of what the cursor sends: a 2-byte body, 10000 fillers of 10 bytes and a
    // 2-byte tail make 100004. httplib stops calling once that many bytes are written.
    const std::uint64_t length = answer.body.size() + answer.filler.size() * answer.repeat + answer.tail.size();
    res.set_content_provider(length, answer.content_type, [next, cursor](std::size_t, std::size_t, httplib::DataSink& sink) {
        // Reached when everything was sent and the declared length is still not met, as when the
        // ceiling cut the filler; false then breaks the transfer off instead of looping without
        // progress.
        if (cursor->stage == 2) return false;
        return next(sink);
    });
}

}  // namespace stand_in_backend

// Header names compare without regard to case, as HTTP has it. The sizes are compared first
// because std::equal reads as many characters from name as the key has. An absent header and an
// empty one both give empty text.
std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return value;
        }
    }
    return {};
}

StandInBackend::StandInBackend(std::string key, const std::string& host, int port, bool control_routes)
    : key_(std::move(key)), host_(host) {
    // Routes go in before the socket is bound, so no request can meet a half-filled table.
    install_routes(control_routes);
    // Port 0 lets the system pick a free one, and port_ then holds the real number for url(). A
    // failed bind leaves -1, which callers can test and which skips the wait below, where the
    // server might otherwise be awaited for ever.
    port_ = port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the loop runs would be lost and the loop would then never end.
    while (port_ > 0 && !server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StandInBackend::~StandInBackend() { stop(); }

// May be called more than once: a program can stop the server itself and the destructor stops it
// again, when joinable is false. The join matters because the handlers running on the server use
// this object's members.
void StandInBackend::stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string StandInBackend::url() const { return "http://" + host_ + ":" + std::to_string(port_); }

// The key is method, space and path, such as "GET /rest/v1/competition_settings"; the query plays
// no part. A second script for the same key replaces the first, and a script is not used up by
// answering: it stays until clear_scripts.
void StandInBackend::script(const std::string& method, const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    scripts_[method + " " + path] = std::move(answer);
}

void StandInBackend::clear_scripts() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
}

// Returns a copy made under the lock, so a test can walk through it while the server goes on
// recording.
std::vector<RecordedRequest> StandInBackend::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Matches the path without its query. The lock is taken inside requests(), and the filtering runs
// on the copy that it returns.
std::vector<RecordedRequest> StandInBackend::requests_to(const std::string& path) const {
    std::vector<RecordedRequest> matching;
    for (auto& request : requests()) {
        if (request.path == path) matching.push_back(request);
    }
    return matching;
}

void StandInBackend::clear_requests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void StandInBackend::set_maintenance(bool on) {
    std::lock_guard lock(mutex_);
    maintenance_ = on;
}

void StandInBackend::add_video(const std::string& video_id, StandInVideo video) {
    std::lock_guard lock(mutex_);
    videos_[video_id] = std::move(video);
}

// Replaces the computed access answer for this channel as a whole, a ban included; the submit
// route still looks at the ban list itself.
void StandInBackend::set_access_answer(const std::string& channel_id, ordered_json answer) {
    std::lock_guard lock(mutex_);
    access_answers_[channel_id] = std::move(answer);
}

// The other methods ask whether the channel has an entry, not what the entry holds, so storing
// false here would not lift a ban. Submissions the channel already has are left as they are.
void StandInBackend::ban_channel(const std::string& channel_id) {
    std::lock_guard lock(mutex_);
    banned_[channel_id] = true;
}

// Takes its number from the same counter as the submissions, so a strike and a submission never
// share one. The times are constants, which keeps answers the same from run to run.
void StandInBackend::add_strike(const std::string& channel_id, const std::string& reason) {
    std::lock_guard lock(mutex_);
    strikes_.push_back({{"id", "strike-" + std::to_string(next_id_++)},
                        {"channel_id", channel_id},
                        {"status", "active"},
                        {"reason", reason},
                        {"note", ""},
                        {"created_at", "2026-01-01T00:00:00+00:00"},
                        {"expires_at", "2026-04-01T00:00:00+00:00"},
                        {"youtube_channel_title", ""}});
}

namespace stand_in_backend {

// The row a sent submission becomes: the program sends the result, the video answer and the
// avatar as nested records; the row carries their columns at the top, as the view shows them.
ordered_json submission_row(const ordered_json& body) {
    // Starts from the whole body, so the nested records stay in the row next to the lifted
    // columns.
    ordered_json row = body;
    // A record that is missing or not an object is passed over, and a column already at the top
    // wins: a body with score 100 and result.score 120 keeps 100, while one with only result.score
    // gets 120.
    const auto lift = [&row, &body](const char* record, std::initializer_list<const char*> columns) {
        const auto nested = body.find(record);
        if (nested == body.end() || !nested->is_object()) return;
        for (const char* column : columns) {
            if (nested->contains(column) && !row.contains(column)) row[column] = (*nested)[column];
        }
    };
    lift("result", {"preset_id", "mode_id", "score", "time_seconds", "restarts"});
    lift("youtube", {"youtube_channel_id", "youtube_channel_title", "video_id", "video_url",
                     "youtube_channel_thumbnail_url"});
    lift("public_avatar", {"public_avatar_id", "public_avatar_source", "avatar_updated_at"});
    return row;
}

// Changes the first row with this id in place, so the caller must hold the mutex. False means that
// no row has the id, which the control routes turn into a 404. The present status is not looked
// at: a rejected row can be accepted later.
bool moderate(std::vector<ordered_json>& submissions, const std::string& id, const char* status,
              const std::string& reason, bool hide) {
    for (auto& row : submissions) {
        if (row.value("id", "") != id) continue;
        // Hiding leaves the status alone and ignores the status argument. An accepted row stays
        // accepted while hidden, and lifting the hiding is enough to bring it back to the
        // leaderboard.
        if (hide) {
            row["leaderboard_visibility"] = "hidden";
            row["leaderboard_hidden_reason"] = reason;
        } else {
            row["status"] = status;
            row["reason"] = reason;
        }
        return true;
    }
    return false;
}

}  // namespace stand_in_backend

bool StandInBackend::accept_submission(const std::string& submission_id) {
    std::lock_guard lock(mutex_);
    return stand_in_backend::moderate(submissions_, submission_id, "accepted", "", false);
}

bool StandInBackend::reject_submission(const std::string& submission_id, const std::string& reason) {
    std::lock_guard lock(mutex_);
    return stand_in_backend::moderate(submissions_, submission_id, "rejected", reason, false);
}

bool StandInBackend::hide_submission(const std::string& submission_id, const std::string& reason) {
    std::lock_guard lock(mutex_);
    return stand_in_backend::moderate(submissions_, submission_id, "", reason, true);
}

// False for an unknown id and also for a row that is not hidden. Dropping the row's restore
// request matters for the next round: while one is stored, the restore route refuses another for
// the same submission.
bool StandInBackend::restore_submission(const std::string& submission_id) {
    std::lock_guard lock(mutex_);
    for (auto& row : submissions_) {
        if (row.value("id", "") != submission_id || row.value("leaderboard_visibility", "") != "hidden") continue;
        row["leaderboard_visibility"] = "public";
        row["leaderboard_hidden_reason"] = nullptr;
        // The request is settled with the hiding lifted.
        std::erase_if(restore_requests_, [&](const ordered_json& request) {
            return request.value("submission_id", "") == submission_id;
        });
        return true;
    }
    return false;
}

// Overwrites any id and status the row came with, but keeps a visibility it already has, so a test
// can add a row that is hidden from the start. The returned id is the handle for the moderation
// calls.
std::string StandInBackend::add_accepted_row(ordered_json row) {
    std::lock_guard lock(mutex_);
    const std::string id = "sub-" + std::to_string(next_id_++);
    row["id"] = id;
    row["status"] = "accepted";
    if (!row.contains("leaderboard_visibility")) row["leaderboard_visibility"] = "public";
    submissions_.push_back(std::move(row));
    return id;
}

std::vector<ordered_json> StandInBackend::submissions() const {
    std::lock_guard lock(mutex_);
    return submissions_;
}

// Both patterns match every path and lead to handle, so unknown paths are recorded and answered
// there too, instead of by httplib's own 404.
void StandInBackend::install_routes(bool control_routes) {
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    if (!control_routes) return;
    // Moderation by hand when the stand-in runs alone: curl -X POST '<url>/__control/accept?id=sub-1'.
    // Answered before the routes and before a body is read: the catch-all routes would take
    // these paths for the backend's and ask for its key, and a bare POST sends no length.
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        constexpr std::string_view prefix = "/__control/";
        // Unhandled sends the request on to the ordinary routes. The control calls handled here do
        // not pass through handle and so do not show up in requests().
        if (!req.path.starts_with(prefix)) return httplib::Server::HandlerResponse::Unhandled;
        if (req.method != "POST") {
            stand_in_backend::fail(res, 405, "post_only");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string action = req.path.substr(prefix.size());
        const std::string id = req.get_param_value("id");
        const std::string reason = req.get_param_value("reason");
        // Stays true for the actions that have nothing to look up, such as ban, strike and
        // maintenance; maintenance is switched off by any value of "on" other than 1. The
        // moderation actions replace it with whether they found their row.
        bool done = true;
        if (action == "accept") done = accept_submission(id);
        else if (action == "reject") done = reject_submission(id, reason);
        else if (action == "hide") done = hide_submission(id, reason);
        else if (action == "restore") done = restore_submission(id);
        else if (action == "maintenance") set_maintenance(req.get_param_value("on") == "1");
        else if (action == "ban") ban_channel(req.get_param_value("channel"));
        else if (action == "strike") add_strike(req.get_param_value("channel"), reason);
        else if (action == "video") {
            // Parameters left out arrive as empty text: the video then has no error, and it
            // carries the required tag unless tag=0 says otherwise.
            add_video(req.get_param_value("video_id"),
                      StandInVideo{req.get_param_value("channel_id"), req.get_param_value("channel_title"),
                                   req.get_param_value("thumbnail"), req.get_param_value("tag") != "0",
                                   req.get_param_value("error")});
        } else done = false;
        // fail just sets a status and a plain text, so it serves for the "ok" answer as well.
        stand_in_backend::fail(res, done ? 200 : 404, done ? "ok" : "unknown");
        return httplib::Server::HandlerResponse::Handled;
    });
}

// Records before anything is checked, so a test can also see the requests that were turned away.
// The order after that is key, script, model.
void StandInBackend::handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded;
    recorded.method = req.method;
    recorded.path = req.path;
    // Taken from the target as it was sent, so a test sees the query before any decoding: "/a?b=1"
    // records "b=1".
    const auto question = req.target.find('?');
    recorded.query = question == std::string::npos ? std::string() : req.target.substr(question + 1);
    for (const auto& [name, value] : req.headers) recorded.headers.emplace(name, value);
    recorded.body = req.body;
    std::optional<ScriptedAnswer> scripted;
    {
        // The script is copied out and the lock released before answering. A delayed answer
        // therefore does not hold up other requests, and the script may be replaced or cleared
        // meanwhile.
        std::lock_guard lock(mutex_);
        requests_.push_back(recorded);
        if (const auto it = scripts_.find(req.method + " " + req.path); it != scripts_.end()) scripted = it->second;
    }
    // Both headers must carry the key, and the check comes before the script: a scripted path
    // still answers 401 to a request without it.
    if (recorded.header("apikey") != key_ || recorded.header("Authorization") != "Bearer " + key_) {
        stand_in_backend::fail(res, 401, "invalid_api_key");
        return;
    }
    if (scripted) {
        if (scripted->delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(scripted->delay_ms));
        res.status = scripted->status;
        if (!scripted->location.empty()) res.set_header("Location", scripted->location);
        // Repeating or endless filler takes precedence over a dropped answer, and without either
        // the body is sent whole; the tail and the filler have no effect in those other two cases.
        if (scripted->repeat > 0 || scripted->endless) {
            stand_in_backend::stream(res, *scripted, streamed_bytes_);
        } else if (scripted->drop_mid_answer) {
            // Declares twice the bytes it sends: a 10-byte body is announced as 20, the first call
            // writes 10, and the second, at offset 10, gives up. An empty body is replaced by 64
            // spaces because twice nothing would leave nothing missing.
            const std::string body = scripted->body.empty() ? std::string(64, ' ') : scripted->body;
            const std::string type = scripted->content_type;
            res.set_content_provider(body.size() * 2, type, [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;  // the connection closes before the rest
                sink.write(body.data(), body.size());
                return true;
            });
        } else {
            res.set_content(scripted->body, scripted->content_type);
        }
        return;
    }
    if (!model_answer(req, res)) stand_in_backend::fail(res, 404, "not_found");
}

// Returns true once an answer is set, errors included, and false when no route fits, which handle
// turns into a 404. The form "return fail(...), true" does both at once; returning false after
// fail would overwrite the specific code.
bool StandInBackend::model_answer(const httplib::Request& req, httplib::Response& res) {
    using stand_in_backend::answer_json;
    using stand_in_backend::fail;
    // Held for the whole answer, so that a check and the change resting on it, such as looking for
    // a video and then storing the submission, cannot be split by another request. Work on the
    // members directly here, since the public methods lock the same mutex.
    std::lock_guard lock(mutex_);
    const std::string& path = req.path;
    if (req.method == "GET" && path == "/rest/v1/competition_settings") {
        // The value is the text "true" or "false", not a JSON boolean. Any other key gets an empty
        // list with status 200, as a table query without matches does.
        ordered_json rows = ordered_json::array();
        if (req.get_param_value("key") == "eq.competition_maintenance_mode") {
            rows.push_back({{"value", maintenance_ ? "true" : "false"}});
        }
        answer_json(res, rows);
        return true;
    }
    const bool write_call = req.method == "POST";
    // Maintenance refuses the submit functions alone; the leaderboard, the channel lookups and the
    // video checks go on answering.
    if (write_call && maintenance_ && path.starts_with("/functions/v1/submit-")) {
        fail(res, 503, "server_maintenance");
        return true;
    }
    if (req.method == "GET" && path == "/rest/v1/competition_leaderboard_view") {
        std::vector<ordered_json> rows;
        const std::string id_filter = req.get_param_value("id");
        std::vector<std::string> ids;
        // Cuts the list out of its wrapping: "in.(sub-1,sub-2)" has 16 characters, and 11 of them
        // from position 4 are "sub-1,sub-2". Without an id filter the list stays empty and the
        // check below lets every id pass.
        if (id_filter.starts_with("in.(") && id_filter.ends_with(")")) {
            ids = stand_in_backend::split(id_filter.substr(4, id_filter.size() - 5), ',');
        }
        for (const auto& row : submissions_) {
            // Every read, the lookup by id too, sees accepted public rows only: a hidden result
            // is learnt by its absence, or from the channel's restorable list.
            if (row.value("status", "") != "accepted" || row.value("leaderboard_visibility", "public") != "public") {
                continue;
            }
            if (!ids.empty() && std::find(ids.begin(), ids.end(), row.value("id", "")) == ids.end()) continue;
            bool keep = true;
            for (const char* column : {"preset_id", "mode_id", "youtube_channel_id"}) {
                const std::string filter = req.get_param_value(column);
                // Equality is the one operator understood: "eq.pro" keeps rows whose column reads
                // "pro", and a filter with another operator keeps none. The filters add up, so a
                // row has to match each one that is given.
                if (!filter.empty() && (!filter.starts_with("eq.") || stand_in_backend::text_of(row.value(column, ordered_json())) != filter.substr(3))) {
                    keep = false;
                }
            }
            if (keep) rows.push_back(row);
        }
        // Compared as a whole text; with any other order, or none, the rows stay in the order they
        // were stored.
        if (req.get_param_value("order") == "score.desc,restarts.asc,time_seconds.asc") {
            std::stable_sort(rows.begin(), rows.end(), [](const ordered_json& a, const ordered_json& b) {
                using stand_in_backend::number_of;
                // The score is negated so that one ascending comparison puts high scores first and
                // low restarts and times next. With equal scores of 120, one restart in 300 s
                // ranks above two restarts in 250 s. Full ties keep their stored order.
                return std::make_tuple(-number_of(a, "score"), number_of(a, "restarts"), number_of(a, "time_seconds")) <
                       std::make_tuple(-number_of(b, "score"), number_of(b, "restarts"), number_of(b, "time_seconds"));
            });
        }
        if (req.has_param("limit")) {
            // Applied after filtering and sorting, so it keeps the best rows. Negative numbers and
            // text that is not a number become 0 and give an empty list.
            const auto limit = static_cast<std::size_t>(std::max(0, std::atoi(req.get_param_value("limit").c_str())));
            if (rows.size() > limit) rows.resize(limit);
        }
        const auto columns = stand_in_backend::split(req.get_param_value("select"), ',');
        ordered_json answer = ordered_json::array();
        for (const auto& row : rows) {
            ordered_json projected = ordered_json::object();
            // A requested column that the row lacks is answered as null, so each row has the same
            // keys; without a select the whole row is sent.
            for (const auto& column : columns) projected[column] = row.value(column, ordered_json());
            answer.push_back(columns.empty() ? row : projected);
        }
        answer_json(res, answer);
        return true;
    }
    if (req.method == "GET" && path == "/functions/v1/youtube-channel-avatar") {
        if (req.get_param_value("channel_id").empty()) return fail(res, 400, "missing_channel_id"), true;
        res.set_content(stand_in_backend::kPng, "image/png");
        return true;
    }
    // The routes below take POST with a JSON object, so any other GET ends here as not found.
    if (!write_call) return false;
    const ordered_json body = stand_in_backend::parse_body(req.body);
    if (!body.is_object()) {
        fail(res, 400, "invalid_json");
        return true;
    }
    const auto channel_rows = [&](const std::vector<ordered_json>& source, const std::string& channel, const char* key) {
        ordered_json rows = ordered_json::array();
        for (const auto& row : source) {
            if (row.value(key, "") == channel) rows.push_back(row);
        }
        return rows;
    };
    if (path == "/rest/v1/rpc/competition_check_user_access") {
        const std::string channel = body.value("p_youtube_channel_id", "");
        // An answer set by the test goes out as it stands, before bans or submissions are
        // considered. It is wrapped in a list, like the computed one, because the call returns
        // rows.
        if (const auto it = access_answers_.find(channel); it != access_answers_.end()) {
            answer_json(res, ordered_json::array({it->second}));
            return true;
        }
        const bool banned = banned_.count(channel) > 0;
        bool accepted = false;
        bool any = false;
        for (const auto& row : submissions_) {
            if (row.value("youtube_channel_id", "") != channel) continue;
            any = true;
            // Looks at the status alone: an accepted result that is hidden still counts as
            // accepted.
            accepted = accepted || row.value("status", "") == "accepted";
        }
        answer_json(res, ordered_json::array({{{"channel_id", channel},
                                              {"server_ok", true},
                                              {"channel_banned", banned},
                                              {"has_accepted_submission", accepted},
                                              {"has_any_submission", any},
                                              {"competition_submit_allowed", !banned && !channel.empty()},
                                              {"reason", banned ? "channel_banned" : ""}}}));
        return true;
    }
    if (path == "/functions/v1/submit-competition-result") {
        ordered_json row = stand_in_backend::submission_row(body);
        const std::string channel = row.value("youtube_channel_id", "");
        const std::string video = row.value("video_id", "");
        // Comes after the row was built, since the channel may arrive inside the nested youtube
        // record and is at the top only once lifted.
        if (banned_.count(channel)) {
            fail(res, 403, "channel_banned");
            return true;
        }
        // The row named in this loop is a stored one and hides the new row above. A video counts
        // as taken whatever became of its submission, rejected ones included; submissions without
        // a video are not compared.
        for (const auto& row : submissions_) {
            if (!video.empty() && row.value("video_id", "") == video) {
                fail(res, 409, "competition_video_exists");
                return true;
            }
        }
        // Set after the lifting, so a body cannot choose its own id, status or visibility. As
        // pending, the row stays off the leaderboard until accept_submission.
        row["id"] = "sub-" + std::to_string(next_id_++);
        row["status"] = "pending";
        row["leaderboard_visibility"] = "public";
        row["created_at"] = "2026-01-01T12:00:00.000000+00:00";
        submissions_.push_back(row);
        answer_json(res, {{"submission_id", row["id"]}, {"status", "pending"}, {"reason_code", nullptr}});
        return true;
    }
    if (path == "/functions/v1/submit-competition-report") {
        // One report per submission and reporter: the same channel may report another submission,
        // and another channel the same one.
        for (const auto& report : reports_) {
            if (report.value("submission_id", "") == body.value("submission_id", "") &&
                report.value("reporter_youtube_channel_id", "") == body.value("reporter_youtube_channel_id", "")) {
                fail(res, 409, "duplicate");
                return true;
            }
        }
        reports_.push_back(body);
        answer_json(res, {{"status", "received"}});
        return true;
    }
    if (path == "/functions/v1/submit-competition-restore-request") {
        const std::string id = body.value("submission_id", "");
        const auto row = std::find_if(submissions_.begin(), submissions_.end(),
                                      [&](const ordered_json& r) { return r.value("id", "") == id; });
        // The checks go from the row's existence to its owner, its visibility and an earlier
        // request, and the first that fails names the error. Another channel's visible submission
        // thus gives the wrong-channel code, not the not-hidden one.
        if (row == submissions_.end()) return fail(res, 404, "restore_request_submission_not_found"), true;
        if (row->value("youtube_channel_id", "") != body.value("requester_youtube_channel_id", "")) {
            return fail(res, 403, "restore_request_wrong_channel"), true;
        }
        if (row->value("leaderboard_visibility", "") != "hidden") {
            return fail(res, 409, "restore_request_submission_not_hidden"), true;
        }
        for (const auto& request : restore_requests_) {
            if (request.value("submission_id", "") == id) {
                return fail(res, 409, "competition_restore_requests_one_pending_per_submission_idx"), true;
            }
        }
        restore_requests_.push_back({{"submission_id", id}, {"restore_status", "pending"}});
        answer_json(res, {{"status", "pending"}});
        return true;
    }
    if (path == "/rest/v1/rpc/fetch_channel_restorable_submissions") {
        ordered_json rows = ordered_json::array();
        for (const auto& row : submissions_) {
            if (row.value("youtube_channel_id", "") != body.value("p_channel_id", "") ||
                row.value("leaderboard_visibility", "") != "hidden") {
                continue;
            }
            // The state of the channel's restore request, none until one is made.
            ordered_json restore_status;
            for (const auto& request : restore_requests_) {
                // Reading with [] from a constant record needs the key to exist; it does, because
                // the restore route stores both fields. The same holds for the id below, which
                // both ways of adding a submission set.
                if (request.value("submission_id", "") == row.value("id", "")) restore_status = request["restore_status"];
            }
            rows.push_back({{"submission_id", row["id"]},
                            {"restore_status", restore_status},
                            {"leaderboard_hidden_reason", row.value("leaderboard_hidden_reason", "")},
                            {"preset_id", row.value("preset_id", "")},
                            {"mode_id", row.value("mode_id", "")},
                            {"score", row.value("score", 0)},
                            {"time_seconds", row.value("time_seconds", ordered_json())},
                            {"restarts", row.value("restarts", ordered_json())},
                            {"created_at", row.value("created_at", ordered_json())}});
        }
        answer_json(res, rows);
        return true;
    }
    if (path == "/rest/v1/rpc/fetch_channel_rejected_submissions") {
        ordered_json rows = ordered_json::array();
        for (const auto& row : submissions_) {
            // Goes by status whatever the visibility, and the reason is the one given to
            // reject_submission.
            if (row.value("youtube_channel_id", "") == body.value("p_channel_id", "") &&
                row.value("status", "") == "rejected") {
                rows.push_back({{"submission_id", row["id"]}, {"reason", row.value("reason", "")}});
            }
        }
        answer_json(res, rows);
        return true;
    }
    if (path == "/rest/v1/rpc/fetch_channel_strikes") {
        answer_json(res, channel_rows(strikes_, body.value("p_channel_id", ""), "channel_id"));
        return true;
    }
    if (path == "/functions/v1/youtube-validate-video" || path == "/functions/v1/youtube-video-availability") {
        const std::string id = body.value("video_id", "");
        const auto it = videos_.find(id);
        // An unknown video comes first, then the error set for it, then the missing tag, so a
        // video with both an error and no tag reports the error.
        if (it == videos_.end()) return fail(res, 404, "youtube_video_not_found"), true;
        if (!it->second.error_code.empty()) return fail(res, 422, it->second.error_code), true;
        // The tag matters to validation alone: a video added with tag=0 fails there with 422 and
        // is still reported as available by the other route.
        if (path.ends_with("validate-video") && !it->second.has_required_tag) {
            return fail(res, 422, "youtube_required_tag_missing"), true;
        }
        if (path.ends_with("validate-video")) {
            // The verdict names the video's channel the way the submission stores it.
            answer_json(res, {{"ok", true},
                              {"video_id", id},
                              {"video_url", body.value("video_url", "")},
                              {"youtube_channel_id", it->second.channel_id},
                              {"youtube_channel_title", it->second.channel_title},
                              {"youtube_channel_thumbnail_url", it->second.thumbnail_url}});
            return true;
        }
        // Availability names the channel with channel_id and channel_title, without the youtube_
        // prefix of the validation answer; a client reads the two differently.
        answer_json(res, {{"ok", true},
                          {"video_id", id},
                          {"channel_id", it->second.channel_id},
                          {"channel_title", it->second.channel_title},
                          {"available", true}});
        return true;
    }
    return false;
}

}  // namespace quelvar::testing
