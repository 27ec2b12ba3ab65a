/*
 * Reads the video id out of an address and calls the backend functions for validation,
 * availability and avatars. The two video calls settle their id first, build a JSON payload and
 * share one POST path, which turns a failed exchange into error text and a good one into a JSON
 * object. The avatar call sends its own GET and lets only picture bytes through. Missing
 * configuration or a missing id ends a call before anything is sent.
 */
#include "services/competition/video_proxy.h"

#include <utility>

#include <QRegularExpression>
#include <QString>

#include "core/values.h"
#include "services/competition/error_codes.h"
#include "services/competition/wire_format.h"

namespace quelvar::competition {
namespace video_proxy {

std::string text_of(const ordered_json& value) {
    // Null becomes empty text, so a null channel id or address ends up in the callers' tests for a
    // missing id.
    if (value.is_null()) return {};
    return value.is_string() ? value.get<std::string>() : values::to_text(value);
}

// What a failed call answers: the error body as received (as far as its cap), else the
// failure's words.
std::string failure_text(const HttpExchange& exchange) {
    // Only a status outside 200 to 299 has an error body worth reading. With status 0, or a
    // transfer that broke off after a 2xx status, the exchange's own error text is the answer.
    if (exchange.status != 0 && (exchange.status < 200 || exchange.status > 299)) {
        if (is_redirect_status(exchange.status)) return redirect_error_text(exchange);
        // Tested before the body is used as text; bytes that are not UTF-8 give way to a
        // description of the HTTP error.
        if (!values::is_valid_utf8(exchange.body)) return http_error_words(exchange);
        if (exchange.body_too_large) return cut_error_answer_text(exchange, exchange.body);
        // A failed transfer may have left half a body, so only one that arrived whole is returned
        // unchanged, with the codes in it intact.
        return exchange.transport_failed ? http_error_words(exchange) : exchange.body;
    }
    return exchange.error;
}

bool is_picture(std::string_view bytes) {
    // RIFF is a container other formats use too, so bytes 8 to 11 must also read WEBP. The size
    // test has to come first: substr throws when its start lies past the end.
    return bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.starts_with("\xFF\xD8\xFF") ||
           bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a") ||
           (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP");
}

}  // namespace video_proxy

std::string extract_video_id(const std::string& video_url) {
    const QString text = QString::fromStdString(values::trim(video_url));
    if (text.isEmpty()) return {};
    // Built once and shared by later calls. Each pattern may match anywhere in the text, and the
    // watch form also finds v behind other parameters: after the host name, "watch?list=x&v=" plus
    // 11 id characters gives those 11.
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral(R"(youtu\.be/([A-Za-z0-9_-]{11}))")),
        QRegularExpression(QStringLiteral(R"(youtube\.com/watch\?(?:v=|.*&v=)([A-Za-z0-9_-]{11}))")),
        QRegularExpression(QStringLiteral(R"(youtube\.com/shorts/([A-Za-z0-9_-]{11}))")),
        QRegularExpression(QStringLiteral(R"(youtube\.com/embed/([A-Za-z0-9_-]{11}))")),
    };
    for (const auto& form : forms) {
        const auto match = form.match(text);
        if (match.hasMatch()) return match.captured(1).toStdString();
    }
    return {};
}

bool is_youtube_proxy_configured(const BackendConfig& config) {
    return config.youtube_proxy_enabled && is_supabase_configured(config);
}

BackendAnswer call_supabase_function(const BackendClient& client, const std::string& function_name,
                                     const ordered_json& payload) {
    if (!is_youtube_proxy_configured(client.config) || function_name.empty()) {
        return BackendAnswer{false, nullptr, std::string(error_code::YOUTUBE_NOT_CONFIGURED)};
    }
    HttpRequest request = make_backend_request(client.config, "POST", "/functions/v1/" + function_name, true,
                                               write_backend_json(payload));
    const HttpExchange exchange =
        client.transport->send(with_cancel(client, std::move(request)), VIDEO_FUNCTION_TIMEOUT, MAX_FUNCTION_ANSWER_BYTES);
    if (exchange.transport_failed || exchange.status < 200 || exchange.status > 299) {
        return failed_answer(video_proxy::failure_text(exchange));
    }
    BackendAnswer answer = decode_answer_body(exchange.body, ordered_json::object());
    // Callers get an object on success: a decoded list or number is replaced by an empty object
    // while success stays true.
    if (answer.success && !answer.data.is_object()) answer.data = ordered_json::object();
    return answer;
}

BackendAnswer fetch_video_validation(const BackendClient& client, const std::string& video_url) {
    const std::string id = extract_video_id(video_url);
    if (id.empty()) return BackendAnswer{false, nullptr, std::string(error_code::YOUTUBE_INVALID_URL)};
    ordered_json payload = ordered_json::object();
    payload["video_url"] = video_url;
    payload["video_id"] = id;
    payload["required_tags"] = ordered_json::array({std::string(REQUIRED_VIDEO_TAG)});
    return call_supabase_function(client, client.config.validate_video_function, payload);
}

BackendAnswer fetch_video_availability(const BackendClient& client, const std::string& video_id,
                                       const ordered_json& video_url) {
    // A given id wins and is not checked for its form; the address is read only when the id is
    // empty.
    const std::string id = !video_id.empty() ? video_id : extract_video_id(video_proxy::text_of(video_url));
    if (id.empty()) return BackendAnswer{false, nullptr, std::string(error_code::YOUTUBE_INVALID_URL)};
    ordered_json payload = ordered_json::object();
    payload["video_id"] = id;
    payload["video_url"] = video_url;
    return call_supabase_function(client, client.config.video_availability_function, payload);
}

AvatarAnswer fetch_channel_avatar_bytes(const BackendClient& client, const ordered_json& channel_id,
                                        const ordered_json& cache_key, double timeout) {
    if (!is_youtube_proxy_configured(client.config)) {
        return AvatarAnswer{false, std::string(error_code::YOUTUBE_NOT_CONFIGURED), {}};
    }
    const std::string channel = values::trim(video_proxy::text_of(channel_id));
    if (channel.empty()) return AvatarAnswer{false, std::string(error_code::MISSING_CHANNEL_ID), {}};
    // A null cache key still sends its parameter, as an empty "v=".
    const std::string query =
        form_encode_query({{"channel_id", channel}, {"v", values::trim(video_proxy::text_of(cache_key))}});
    HttpRequest request = make_backend_request(
        client.config, "GET", "/functions/v1/" + client.config.channel_avatar_function + "?" + query, false);
    request.headers.emplace_back("Accept", "image/webp,image/png,image/jpeg,image/*");
    HttpExchange exchange = client.transport->send(with_cancel(client, std::move(request)), timeout, MAX_AVATAR_BYTES);
    if (exchange.transport_failed || exchange.status < 200 || exchange.status > 299) {
        // Nothing reads a code from it: it is only logged.
        return AvatarAnswer{false, cut_error_text(video_proxy::failure_text(exchange)), {}};
    }
    // The bytes end up in a picture cache read by the image decoder: only a picture is kept.
    if (!values::to_lower(exchange.content_type).starts_with("image/")) {
        return AvatarAnswer{false, "the channel avatar is not an image: " + exchange.content_type, {}};
    }
    // The declared type is only the server's word, so the signature of the bytes is tested too: an
    // HTML page sent as image/png stops here.
    if (!video_proxy::is_picture(exchange.body)) {
        return AvatarAnswer{false, "the channel avatar is not a PNG, JPEG, WebP or GIF picture", {}};
    }
    return AvatarAnswer{true, std::move(exchange.body), std::move(exchange.content_type)};
}

}  // namespace quelvar::competition
