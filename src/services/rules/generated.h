#pragma once
// Developer tools: a whole finished tournament made up from weighted random places, with
// tracks and cars from the content list, stage times, restarts and damage. Built only where the
// developer controls exist. A made-up result is tagged so it is never ranked or submitted.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/rules/scoring.h"

// Where the developer controls are compiled in: any build that is not packaged (its tests turn
// them on for themselves), or one that asks. Whether they show is the configuration's flag.
#define QUELVAR_DEV_TOOLS_BUILT (!QUELVAR_PACKAGED || QUELVAR_DEV_TOOLS_ENABLED)

#if QUELVAR_DEV_TOOLS_BUILT

namespace quelvar::rules {

using ordered_json = nlohmann::ordered_json;
using TestRandom = std::mt19937_64;

// A uniformly chosen row of the pool's list for `item_type`, or the fallback row for that type
// ("track": ID, ID_layout empty, Name; "car": ID empty, Name; else Name alone).
ordered_json pick_random_pool_item(const ordered_json& pool, std::string_view item_type, std::string_view fallback_name,
                                   TestRandom& random);

// A winning place (one with the most points, when that is above 0) ends early: 0.5 to 0.95 of
// the stage maximum, to one decimal; any other place runs the whole stage.
double generate_test_stage_time(std::int64_t position, const PointsMap& points, double stage_max_seconds,
                                TestRandom& random);

struct GeneratedStages {
    ordered_json entries = ordered_json::array();
    std::int64_t score = 0;
    double time = 0.0;
    std::int64_t restarts = 0;
};

// What the builders read from the balance table and the content list.
struct GeneratedResultInputs {
    std::int64_t stage_count = 5;
    PointsMap points;
    double stage_max_seconds = 600.0;
    ordered_json pool;  // content type -> rows
};

// `stage_count` stages, places drawn with a weight of their points (places without points are
// never drawn while any place has points). With `fixed_position` every stage takes that place.
GeneratedStages build_random_test_stage_results(const GeneratedResultInputs& inputs, TestRandom& random,
                                                std::optional<std::int64_t> fixed_position = std::nullopt);

// A `CompletedTournament` for the preset and spin mode, tagged "source": "generated". With a
// minimum score, up to 40 draws; then every stage at the best-paid place, even if still short.
ordered_json build_generated_tournament_result(std::string_view preset_id, std::string_view mode_id,
                                               std::optional<std::int64_t> minimum_score,
                                               const GeneratedResultInputs& inputs, std::string_view finished_at,
                                               TestRandom& random);

}  // namespace quelvar::rules

#endif
