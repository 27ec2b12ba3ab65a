/*
 * Turns the error of a failed video validation into a status key and a flag for showing the draft
 * path. Broad substring tests for network trouble and maintenance run first; only an error that
 * passes both is looked up as a whole text.
 */
#include "services/competition/submission_status.h"

#include "core/values.h"
#include "services/competition/error_codes.h"
#include "services/competition/submit_access.h"

namespace quelvar::competition {

std::string_view validation_error_map_key(std::string_view error_text) {
    if (error_text == error_code::YOUTUBE_NOT_CONFIGURED) return "competition_status_youtube_missing";
    if (error_text == error_code::YOUTUBE_INVALID_URL) return "competition_status_invalid_video_url";
    // The validation function's own codes are the server codes told by the whole text.
    for (const CompetitionServerErrorCode& server : SERVER_ERROR_CODES) {
        // Codes marked Contained are skipped, since here a code counts only when it equals the
        // whole text.
        if (server.match != ServerCodeMatch::Contained && server.code == error_text) return server.status_key;
    }
    return "competition_status_validation_failed";
}

ValidationErrorStatus validation_error_status(const nlohmann::ordered_json& error_code) {
    if (is_competition_network_error_response(error_code)) return {"competition_status_server_unavailable", false};
    const std::string text = error_code.is_null() ? std::string() : values::to_text(error_code);
    const std::string lowered = values::to_lower(text);
    if (text == error_code::SERVER_MAINTENANCE || lowered.find("maintenance") != std::string::npos ||
        lowered.find("503") != std::string::npos)
        return {"competition_status_maintenance", false};
    // An error that is not a string, such as the number 404, is looked up as empty text, not by
    // its digits.
    return {std::string(validation_error_map_key(error_code.is_string() ? text : std::string())), true};
}

}  // namespace quelvar::competition
