#pragma once
// The backend's three video functions (validation, availability, a channel's avatar) and the
// reading of a video address. They go straight to the function endpoint: no breaker, no
// maintenance probe, no cap on the timeout. Blocking, never throwing.
#include <string>

#include "services/competition/backend_calls.h"

namespace quelvar::competition {

inline constexpr std::string_view REQUIRED_VIDEO_TAG = "acquelvar";
inline constexpr double VIDEO_FUNCTION_TIMEOUT = 30.0;
// A channel picture is a few kilobytes; anything past this is not one.
inline constexpr std::size_t MAX_AVATAR_BYTES = 2 * 1024 * 1024;

struct [[nodiscard]] AvatarAnswer {
    bool success = false;
    std::string data;  // the image bytes, or the error text
    std::string content_type;
};

// The 11-character id of a short link, watch page, shorts or embed address; empty when none.
std::string extract_video_id(const std::string& video_url);
bool is_youtube_proxy_configured(const BackendConfig& config);

BackendAnswer call_supabase_function(const BackendClient& client, const std::string& function_name,
                                     const ordered_json& payload);
BackendAnswer fetch_video_validation(const BackendClient& client, const std::string& video_url);
BackendAnswer fetch_video_availability(const BackendClient& client, const std::string& video_id,
                                       const ordered_json& video_url);
// Fails past MAX_AVATAR_BYTES, for a type other than image/*, and for bytes that are not a
// PNG, JPEG, WebP or GIF picture.
AvatarAnswer fetch_channel_avatar_bytes(const BackendClient& client, const ordered_json& channel_id,
                                        const ordered_json& cache_key = nullptr,
                                        double timeout = VIDEO_FUNCTION_TIMEOUT);

}  // namespace quelvar::competition
