#include "services/results/result_values.h"

namespace quelvar::results {

RaceResultValues derive_race_result_values(std::string_view /*line*/) { return {}; }
bool has_exclusion_request(std::string_view /*text*/) { return false; }
std::vector<ExclusionRequest> find_exclusion_requests(std::string_view /*text*/) { return {}; }

}  // namespace quelvar::results
