#pragma once
// The status a failed video validation shows the player, from its error text: a network
// failure, a backend in maintenance, or the text's own entry of the validation map (the whole
// text, exactly). Pure.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

struct ValidationErrorStatus {
    std::string key;
    // The map's texts and the catch-all tell the player where the draft lies.
    bool with_draft_path = false;
    bool operator==(const ValidationErrorStatus&) const = default;
};

// The map's key for a whole error text, the catch-all "competition_status_validation_failed"
// for any other.
std::string_view validation_error_map_key(std::string_view error_text);

ValidationErrorStatus validation_error_status(const nlohmann::ordered_json& error_code);

}  // namespace quelvar::competition
