#pragma once
// What result processing takes from the overlay's verified output: the values of a race result
// line, and the content-list exclusion requests the overlay sends in a line's reason field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/results/result_line.h"

namespace quelvar::results {

// The marker of a content-list exclusion request inside a result line's reason.
inline constexpr std::string_view EXCLUSION_MARKER = "QUELVAR_EXCLUDE:";

// The values a race result line hands to the branch that books it. Every value comes from the
// parsed fields; a line that does not parse has no position and books nothing.
struct RaceResultValues {
    std::optional<ParsedResultLine> parsed;
    std::string reason;  // trimmed, upper-case; empty without a parsed record
    bool disqualified = false;
    std::optional<std::string> position_text;  // decimal digits
    double time_seconds = 0.0;
    std::int64_t restarts = 0;
};

RaceResultValues derive_race_result_values(std::string_view line);

// One request: the custom list row (type lower-cased, id and layout as written) and the
// columns its flags set to "TRUE", in flag order without repeats.
struct ExclusionRequest {
    std::string type;
    std::string id;
    std::string layout;
    std::vector<std::string> columns;
};

// Whether any line of `text` (lines split at LF) carries the marker in its parsed reason.
bool has_exclusion_request(std::string_view text);
// Every request found in the reasons of the lines of `text`, in text order; requests whose
// flags name no known column are kept with no columns.
std::vector<ExclusionRequest> find_exclusion_requests(std::string_view text);

}  // namespace quelvar::results
