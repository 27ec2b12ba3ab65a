#pragma once
// The launch under way as the race configuration sees it.
#include <nlohmann/json.hpp>

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct RaceConfiguration {
    // The race context of the launch under way: each launch path stores the record it built,
    // the game spawn step reads it; nothing clears it, the next launch replaces it.
    ordered_json pending_race_context = ordered_json::object();
};

}  // namespace quelvar::app::state
