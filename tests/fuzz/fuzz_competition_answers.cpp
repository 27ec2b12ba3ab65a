// What the competition backend answers, through every call that reads an answer: the bytes are
// the body of each exchange, the first byte picks its status and content type. The decoded
// answers go on to what the program does with them: tracked-submission states, notification
// keys, and the JSON the client would send back.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "services/competition/backend_calls.h"
#include "services/competition/notified_state.h"
#include "services/competition/video_proxy.h"
#include "services/competition/wire_format.h"

namespace competition = quelvar::competition;
using nlohmann::ordered_json;

namespace fuzz_competition_answers {

constexpr long kStatuses[] = {200, 200, 201, 204, 206, 400, 401, 404, 409, 429, 500, 502, 503, 504};
constexpr const char* kTypes[] = {"application/json", "image/png", "text/plain", ""};

// Answers every request with the fuzzed status and body.
class AnswerTransport final : public competition::HttpTransport {
public:
    AnswerTransport(long status, std::string content_type, std::string_view body)
        : status_(status), content_type_(std::move(content_type)), body_(body) {}
    competition::HttpExchange send(const competition::HttpRequest&, double, std::size_t max_body_bytes) override {
        competition::HttpExchange exchange;
        exchange.status = status_;
        exchange.reason = "Reason";
        exchange.content_type = content_type_;
        exchange.body = std::string(body_);
        if (max_body_bytes != 0 && exchange.body.size() > max_body_bytes) {
            exchange.body.resize(max_body_bytes);
            exchange.body_too_large = true;
        }
        return exchange;
    }

private:
    long status_;
    std::string content_type_;
    std::string_view body_;
};

// What the program reads of an answer it took: records become tracked states and notification
// keys, and anything may travel back in a later request.
void use(const competition::BackendAnswer& answer) {
    const std::string sent = competition::write_backend_json(answer.data);
    if (ordered_json::parse(sent, nullptr, false).is_discarded()) __builtin_trap();
    std::ignore = competition::form_encode(answer.error);
    const auto each = [](const ordered_json& record) {
        const ordered_json state = competition::build_submission_state(record);
        std::ignore = competition::get_submission_notification_key(record);
        std::ignore = competition::build_status_change_notification_from_state("pro", nullptr, record);
        std::ignore = competition::build_status_change_notification_from_state("pro", state, record);
        std::ignore = competition::normalize_public_avatar_id(
            record.is_object() && record.contains("public_avatar_id") ? record["public_avatar_id"] : ordered_json());
    };
    if (answer.data.is_array()) {
        for (const ordered_json& record : answer.data) each(record);
    } else {
        each(answer.data);
    }
}

}  // namespace fuzz_competition_answers

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_competition_answers;
    if (size == 0) return 0;
    const std::uint8_t pick = data[0];
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    AnswerTransport transport(kStatuses[pick % std::size(kStatuses)], kTypes[(pick >> 4) % std::size(kTypes)], body);
    // A breaker of its own on a still clock: one input's failures never close the road for the next.
    competition::BackendChannel channel([] { return 1'800'000'000.0; });
    competition::BackendClient client;
    client.config.url = "https://backend.invalid";
    client.config.publishable_key = "key";
    client.config.youtube_proxy_enabled = true;
    client.channel = &channel;
    client.transport = &transport;

    std::ignore = competition::decode_answer_body(std::string(body), ordered_json::array());
    use(competition::decode_answer_body(std::string(body), ordered_json::object()));
    use(competition::fetch_competition_leaderboard(client, 50, "pro", "joker", "UC1"));
    use(competition::fetch_competition_leaderboard_by_submission_ids(client, {"a1", " a1 ", "b7"}));
    use(competition::fetch_channel_status(client, "UC1"));
    use(competition::submit_result_to_server(client, {{"score", 42}, {"video_url", "https://youtu.be/abcdefghijk"}}));
    use(competition::submit_report_to_server(client, "a1", "UC2", "cut", "stage"));
    use(competition::submit_restore_request_to_server(client, "a1", "UC1"));
    use(competition::fetch_restorable_submissions(client, "UC1"));
    use(competition::fetch_rejected_submissions(client, "UC1"));
    use(competition::fetch_strikes(client, "UC1"));
    use(competition::fetch_video_validation(client, "https://www.youtube.com/watch?v=abcdefghijk"));
    use(competition::fetch_video_availability(client, "abcdefghijk", "https://youtu.be/abcdefghijk"));
    std::ignore = competition::fetch_channel_avatar_bytes(client, "UC1", "key1");
    std::ignore = competition::extract_video_id(std::string(body));
    return 0;
}
