/*
 * Carries out the competition calls to the backend: leaderboard reads, lists for a channel, its
 * access status, and the sending of results, reports and restore requests. A call tests the
 * configuration first, then, except for the access status, probes for maintenance mode, and only
 * then sends its request. Most answers pass through one exchange that decodes the body, after
 * which the call brings a successful answer into a fixed shape, such as a list or an object.
 * Refusals, request errors and undecodable bodies come back as an unsuccessful BackendAnswer with
 * an error text.
 */
#include "services/competition/backend_calls.h"

#include <algorithm>
#include <set>

#include "core/json_parse.h"
#include "core/values.h"
#include "services/competition/error_codes.h"
#include "services/competition/wire_format.h"

namespace quelvar::competition {
namespace backend_calls {

// Takes its text uncut, as it serves the fixed error codes and the decoding faults; the text of a
// failed request goes through failed_answer instead.
BackendAnswer failure(std::string error) { return BackendAnswer{false, nullptr, std::move(error)}; }

BackendAnswer success(ordered_json data) { return BackendAnswer{true, std::move(data), {}}; }

// Missing or empty as the argument tests mean it: an empty text or no value at all.
bool is_missing(const ordered_json& value) {
    // Zero, false, an empty list and a text of blanks do not count as missing; a caller that cares
    // about blanks must trim and test again, as lookup_ids does.
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

// A string gives its bare characters, without the quotes a JSON dump would add; null gives an
// empty text.
std::string text_of(const ordered_json& value) {
    if (value.is_null()) return {};
    return value.is_string() ? value.get<std::string>() : values::to_text(value);
}

bool maintenance_blocks(const BackendClient& client, double timeout) {
    // The probe never waits longer than the caller's own timeout, but it does not use it up: the
    // request that follows gets the full timeout again.
    return is_competition_maintenance_mode(client, std::min(MAINTENANCE_PROBE_TIMEOUT, timeout));
}

// One request and the decoded answer body, `empty` standing for an empty body.
BackendAnswer exchange(const BackendClient& client, const HttpRequest& request, double timeout, ordered_json empty,
                       std::size_t max_body_bytes) {
    const RequestOutcome outcome = open_supabase_request(client, request, timeout, max_body_bytes);
    if (!outcome.ok()) return failed_answer(request_error_text(outcome));
    return decode_answer_body(outcome.body, std::move(empty));
}

// The view answers at most `rows` rows.
BackendAnswer read_view(const BackendClient& client, const std::string& query, std::size_t rows, double timeout) {
    const HttpRequest request =
        make_backend_request(client.config, "GET", "/rest/v1/competition_leaderboard_view?" + query, true);
    // The byte limit grows with the rows, but never falls below MAX_RECORD_ANSWER_BYTES or rises
    // above MAX_ANSWER_BYTES; std::clamp requires the first not to exceed the second. `rows` has
    // to match what the query asks for, or the limit may be too small for a proper answer.
    const std::size_t cap = std::clamp(rows * MAX_LEADERBOARD_ROW_BYTES, MAX_RECORD_ANSWER_BYTES, MAX_ANSWER_BYTES);
    BackendAnswer answer = exchange(client, request, timeout, ordered_json::array(), cap);
    // Lets callers loop over the rows without a type test: an object or null in a successful
    // answer becomes an empty list.
    if (answer.success && !answer.data.is_array()) answer.data = ordered_json::array();
    return answer;
}

// `accept_json` is true for the /rest/v1/rpc paths in this file and false for the /functions/v1
// ones. `empty` is the data a successful answer gets when its body is empty.
BackendAnswer post(const BackendClient& client, std::string_view path, const ordered_json& body, bool accept_json,
                   double timeout, ordered_json empty, std::size_t max_body_bytes) {
    const HttpRequest request = make_backend_request(client.config, "POST", path, accept_json, write_backend_json(body));
    return exchange(client, request, timeout, std::move(empty), max_body_bytes);
}

BackendAnswer channel_list(const BackendClient& client, std::string_view path, const ordered_json& channel_id,
                           double timeout) {
    if (!is_supabase_configured(client.config)) return failure(std::string(error_code::NOT_CONFIGURED));
    // No channel means no entries: this is a success, decided before the maintenance probe and so
    // without any contact with the backend.
    if (is_missing(channel_id)) return success(ordered_json::array());
    if (maintenance_blocks(client, timeout)) return failure(std::string(error_code::SERVER_MAINTENANCE));
    ordered_json body = ordered_json::object();
    body["p_channel_id"] = values::trim(text_of(channel_id));
    BackendAnswer answer = post(client, path, body, true, timeout, ordered_json::array(), MAX_CHANNEL_LIST_ANSWER_BYTES);
    if (answer.success && !answer.data.is_array()) answer.data = ordered_json::array();
    return answer;
}

}  // namespace backend_calls

BackendAnswer failed_answer(std::string received) {
    BackendAnswer answer{false, nullptr, cut_error_text(received)};
    // `whole_error` is filled only when the cut changed the text; left empty, it means that
    // `error` is already complete. The comparison must come before the move, which empties
    // `received`.
    if (answer.error != received) answer.whole_error = std::move(received);
    return answer;
}

// A body of "null" is a success with null data, so callers that need a certain type still have to
// test for it.
BackendAnswer decode_answer_body(const std::string& body, ordered_json empty) {
    if (const auto fault = values::find_utf8_fault(body)) {
        return backend_calls::failure("the answer is not valid UTF-8: " + fault->reason + " at byte " +
                                      std::to_string(fault->position));
    }
    // An empty body must be caught before the parser, which would refuse it as no JSON. A body of
    // blanks alone is not empty and does fail there.
    if (body.empty()) return backend_calls::success(std::move(empty));
    values::JsonParse parsed = values::parse_json_text_reporting(body, values::Bom::Reject);
    if (!parsed.value) return backend_calls::failure(std::move(parsed.error));
    return backend_calls::success(std::move(*parsed.value));
}

// Builds the query only and sends nothing. An empty id adds no filter: limit 10 with preset "p1"
// and the other two empty gives select, order, limit=10 and preset_id with the value "eq.p1",
// where "eq." asks for equality.
std::string leaderboard_query(int limit, const std::string& preset_id, const std::string& mode_id,
                              const std::string& youtube_channel_id) {
    std::vector<std::pair<std::string, std::string>> parameters{
        {"select", std::string(LEADERBOARD_FULL_COLUMNS)},
        {"order", std::string(LEADERBOARD_ORDER)},
        {"limit", std::to_string(limit)},
    };
    if (!preset_id.empty()) parameters.emplace_back("preset_id", "eq." + preset_id);
    if (!mode_id.empty()) parameters.emplace_back("mode_id", "eq." + mode_id);
    if (!youtube_channel_id.empty()) parameters.emplace_back("youtube_channel_id", "eq." + youtube_channel_id);
    return form_encode_query(parameters);
}

namespace backend_calls {

// The ids a lookup asks for: trimmed, each once, in their order.
std::vector<std::string> lookup_ids(const ordered_json& submission_ids) {
    // The vector keeps the order and the set tells repeats: ["a", " a ", "", null, "b"] gives "a"
    // and "b". Anything but a list gives no ids.
    std::vector<std::string> ids;
    std::set<std::string> seen;
    if (submission_ids.is_array()) {
        for (const auto& element : submission_ids) {
            if (is_missing(element)) continue;
            std::string id = values::trim(text_of(element));
            // The blank test is needed again after trimming, as is_missing lets a text of blanks
            // through. insert copies the id into the set, so it can still be moved into the list
            // afterwards.
            if (id.empty() || !seen.insert(id).second) continue;
            ids.push_back(std::move(id));
        }
    }
    return ids;
}

}  // namespace backend_calls

std::optional<std::string> leaderboard_lookup_query(const ordered_json& submission_ids) {
    const std::vector<std::string> ids = backend_calls::lookup_ids(submission_ids);
    // No ids gives no query at all rather than the filter "in.()", and the caller then answers
    // without a request.
    if (ids.empty()) return std::nullopt;
    std::string filter = "in.(";
    // The comma goes before every id but the first: "a" and "b" give "in.(a,b)".
    for (std::size_t i = 0; i < ids.size(); ++i) filter += (i ? "," : "") + ids[i];
    filter += ")";
    return form_encode_query({{"select", std::string(LEADERBOARD_LOOKUP_COLUMNS)}, {"id", filter}});
}

BackendAnswer fetch_competition_leaderboard(const BackendClient& client, int limit, const std::string& preset_id,
                                            const std::string& mode_id, const std::string& youtube_channel_id,
                                            double timeout) {
    // Tested before the probe, so a program without a configured backend makes no request.
    if (!is_supabase_configured(client.config)) return backend_calls::failure(std::string(error_code::NOT_CONFIGURED));
    if (backend_calls::maintenance_blocks(client, timeout)) {
        return backend_calls::failure(std::string(error_code::SERVER_MAINTENANCE));
    }
    // The row count for the byte limit is at least 1: a negative limit cast to std::size_t would
    // turn into a huge number. The query itself still carries the limit as given.
    return backend_calls::read_view(client, leaderboard_query(limit, preset_id, mode_id, youtube_channel_id),
                                    static_cast<std::size_t>(std::max(limit, 1)), timeout);
}

BackendAnswer fetch_competition_leaderboard_by_submission_ids(const BackendClient& client,
                                                              const ordered_json& submission_ids, double timeout) {
    if (!is_supabase_configured(client.config)) return backend_calls::failure(std::string(error_code::NOT_CONFIGURED));
    if (backend_calls::maintenance_blocks(client, timeout)) {
        return backend_calls::failure(std::string(error_code::SERVER_MAINTENANCE));
    }
    // Worked out only after the probe, so even an empty list of ids is answered with the
    // maintenance error while that mode is on.
    const auto query = leaderboard_lookup_query(submission_ids);
    if (!query) return backend_calls::success(ordered_json::array());
    // Counts the ids after trimming and removal of repeats, the same ones the query names: ["a",
    // "a"] allows for one row, not two.
    return backend_calls::read_view(client, *query, backend_calls::lookup_ids(submission_ids).size(), timeout);
}

// Sends without a maintenance probe, so this call can still be answered in that mode, and with the
// default timeout, as it takes none from the caller. A null id is not refused but sent as an empty
// text.
BackendAnswer fetch_channel_status(const BackendClient& client, const ordered_json& channel_id) {
    if (!is_supabase_configured(client.config)) return backend_calls::failure(std::string(error_code::NOT_CONFIGURED));
    ordered_json body = ordered_json::object();
    body["p_youtube_channel_id"] = values::trim(backend_calls::text_of(channel_id));
    BackendAnswer answer = backend_calls::post(client, "/rest/v1/rpc/competition_check_user_access", body, true,
                                               DEFAULT_REQUEST_TIMEOUT, ordered_json::array(), MAX_RECORD_ANSWER_BYTES);
    if (!answer.success) return answer;
    if (answer.data.is_array()) {
        // Only the first row counts: [{"a":1},{"a":2}] gives {"a":1}, and an empty list gives
        // null. The conditional yields a copy of the row, so replacing the list that owns it does
        // no harm.
        answer.data = answer.data.empty() ? ordered_json(nullptr) : answer.data.front();
    } else if (!answer.data.is_object()) {
        answer.data = nullptr;
    }
    return answer;
}

// The payload is sent as given, with no test of its members here.
BackendAnswer submit_result_to_server(const BackendClient& client, const ordered_json& payload, double timeout) {
    if (!is_supabase_configured(client.config)) return backend_calls::failure(std::string(error_code::NOT_CONFIGURED));
    if (backend_calls::maintenance_blocks(client, timeout)) {
        return backend_calls::failure(std::string(error_code::SERVER_MAINTENANCE));
    }
    // An unsuccessful answer does not prove that the result was not taken: a request that went
    // through but whose body cannot be decoded also ends as a failure.
    BackendAnswer answer = backend_calls::post(client, "/functions/v1/submit-competition-result", payload, false,
                                               timeout, ordered_json::object(), MAX_FUNCTION_ANSWER_BYTES);
    if (answer.success && !answer.data.is_object()) answer.data = ordered_json::object();
    return answer;
}

BackendAnswer submit_report_to_server(const BackendClient& client, const ordered_json& submission_id,
                                      const ordered_json& reporter_channel_id, const ordered_json& reason,
                                      const ordered_json& stage_scope, double timeout) {
    if (!is_supabase_configured(client.config)) return backend_calls::failure(std::string(error_code::NOT_CONFIGURED));
    // One missing value out of the four refuses the report before the backend is contacted at all.
    for (const auto* value : {&submission_id, &reporter_channel_id, &reason, &stage_scope}) {
        if (backend_calls::is_missing(*value)) {
            return backend_calls::failure(std::string(error_code::INVALID_REPORT_PAYLOAD));
        }
    }
    if (backend_calls::maintenance_blocks(client, timeout)) {
        return backend_calls::failure(std::string(error_code::SERVER_MAINTENANCE));
    }
    ordered_json body = ordered_json::object();
    // The values go out unchanged, with their JSON type and any blanks around them; only the
    // channel lookups trim their id.
    body["submission_id"] = submission_id;
    body["reporter_youtube_channel_id"] = reporter_channel_id;
    body["reason"] = reason;
    body["stage_scope"] = stage_scope;
    const HttpRequest request = make_backend_request(client.config, "POST", "/functions/v1/submit-competition-report",
                                                     false, write_backend_json(body));
    // The answer's body says nothing the program reads: it is read and dropped.
    const RequestOutcome outcome = open_supabase_request(client, request, timeout, MAX_RECORD_ANSWER_BYTES);
    if (!outcome.ok()) return failed_answer(request_error_text(outcome));
    // The body is never decoded, so one that is not JSON cannot turn an accepted report into a
    // failure, as it would in the other submissions.
    return backend_calls::success(nullptr);
}

BackendAnswer submit_restore_request_to_server(const BackendClient& client, const ordered_json& submission_id,
                                               const ordered_json& requester_channel_id, double timeout) {
    if (!is_supabase_configured(client.config)) return backend_calls::failure(std::string(error_code::NOT_CONFIGURED));
    // Refused before the maintenance probe, so an incomplete request gets this error in
    // maintenance mode too.
    if (backend_calls::is_missing(submission_id) || backend_calls::is_missing(requester_channel_id)) {
        return backend_calls::failure(std::string(error_code::INVALID_RESTORE_REQUEST_PAYLOAD));
    }
    if (backend_calls::maintenance_blocks(client, timeout)) {
        return backend_calls::failure(std::string(error_code::SERVER_MAINTENANCE));
    }
    ordered_json body = ordered_json::object();
    body["submission_id"] = submission_id;
    body["requester_youtube_channel_id"] = requester_channel_id;
    BackendAnswer answer = backend_calls::post(client, "/functions/v1/submit-competition-restore-request", body, false,
                                               timeout, ordered_json::object(), MAX_RECORD_ANSWER_BYTES);
    // A successful answer of another type becomes an empty object, so callers can look up members
    // without testing the type first.
    if (answer.success && !answer.data.is_object()) answer.data = ordered_json::object();
    return answer;
}

// This and the two calls below differ only in their path; channel_list makes the tests and ensures
// that a success holds a list.
BackendAnswer fetch_restorable_submissions(const BackendClient& client, const ordered_json& channel_id, double timeout) {
    return backend_calls::channel_list(client, "/rest/v1/rpc/fetch_channel_restorable_submissions", channel_id, timeout);
}

BackendAnswer fetch_rejected_submissions(const BackendClient& client, const ordered_json& channel_id, double timeout) {
    return backend_calls::channel_list(client, "/rest/v1/rpc/fetch_channel_rejected_submissions", channel_id, timeout);
}

BackendAnswer fetch_strikes(const BackendClient& client, const ordered_json& channel_id, double timeout) {
    return backend_calls::channel_list(client, "/rest/v1/rpc/fetch_channel_strikes", channel_id, timeout);
}

}  // namespace quelvar::competition
