#pragma once
// Which finished tournament the competition takes and the record sent for it. Pure: the hub
// gathers the inputs.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

inline constexpr std::string_view COMPETITION_PAYLOAD_STAGE = "competition_skeleton";

// The tournament itself when the program runs on the default content list and the tournament
// was played on it (a missing "whitelist_mode" is no proof) with at least `min_score` points
// (a missing score counts as 0); null otherwise.
ordered_json get_active_competition_result(std::string_view app_whitelist_mode, const ordered_json& tournament,
                                           std::int64_t min_score);

// Whether a video id can be read from the address.
bool is_competition_video_url_format_valid(const std::string& video_url);

// The submission record for `active_result` in its fixed member order, or null without a
// result or a readable video address. `generated_at` is the local time without offset.
ordered_json build_competition_payload(const ordered_json& active_result, const std::string& video_url,
                                       const ordered_json& public_avatar, const std::string& generated_at);

}  // namespace quelvar::competition
