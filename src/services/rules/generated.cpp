/*
 * Makes up a finished tournament stage by stage: sets of stages are drawn until one scores enough,
 * and the chosen set is wrapped in a result record. Each draw advances the one engine the caller
 * passes in, so the order of the draws decides the result, and moving one changes those after it.
 * The points table both weights the places and gives the score.
 */
#include "services/rules/generated.h"

#if QUELVAR_DEV_TOOLS_BUILT

#include <algorithm>
#include <vector>

#include "config/constants.h"
#include "core/values.h"
#include "services/rules/completed.h"

namespace quelvar::rules {

ordered_json pick_random_pool_item(const ordered_json& pool, std::string_view item_type, std::string_view fallback_name,
                                   TestRandom& random) {
    // A pool that is no map, a missing type, a value that is no list and an empty list all fall
    // through to the rows below. The empty check also keeps size() - 1 from wrapping round to a
    // huge index.
    if (pool.is_object()) {
        const auto it = pool.find(std::string(item_type));
        if (it != pool.end() && it->is_array() && !it->empty()) {
            std::uniform_int_distribution<std::size_t> pick(0, it->size() - 1);
            return (*it)[pick(random)];
        }
    }
    if (item_type == "track") return {{"ID", ""}, {"ID_layout", ""}, {"Name", std::string(fallback_name)}};
    if (item_type == "car") return {{"ID", ""}, {"Name", std::string(fallback_name)}};
    return {{"Name", std::string(fallback_name)}};
}

double generate_test_stage_time(std::int64_t position, const PointsMap& points, double stage_max_seconds,
                                TestRandom& random) {
    std::int64_t top = 0;
    // The first entry seeds the maximum, so a table of negative values keeps a negative top and
    // fails the test below. With 10, 6 and 0 points the top is 10; at a maximum of 600 seconds
    // that place ends between 300.0 and 570.0, and the others take 600.
    for (std::size_t i = 0; i < points.size(); ++i) top = i == 0 ? points[i].second : std::max(top, points[i].second);
    const std::int64_t stage_points = points_for_place(points, position);
    if (top > 0 && stage_points == top) {
        std::uniform_real_distribution<double> early(0.5 * stage_max_seconds, 0.95 * stage_max_seconds);
        return values::round_half_even(early(random), 1);
    }
    return stage_max_seconds;
}

GeneratedStages build_random_test_stage_results(const GeneratedResultInputs& in, TestRandom& random,
                                                std::optional<std::int64_t> fixed_position) {
    std::vector<std::int64_t> weighted;
    // Repeats each place once per point: 3 points for place 1 and 1 for place 2 give 1, 1, 1, 2,
    // so place 1 comes up three times in four.
    for (const auto& [place, value] : in.points) {
        if (value > 0)
            weighted.insert(weighted.end(), static_cast<std::size_t>(std::max<std::int64_t>(1, value)), place);
    }
    // With no paying place the list would be empty and the draw range below would wrap. The
    // fallback table lends its weights alone; times and scores still come from in.points.
    if (weighted.empty()) {
        for (const auto& [place, value] : fallback_points_map()) {
            weighted.insert(weighted.end(), static_cast<std::size_t>(value), place);
        }
    }
    std::uniform_int_distribution<std::size_t> draw(0, weighted.size() - 1);
    std::uniform_int_distribution<int> restarts_draw(0, 2);
    std::uniform_real_distribution<double> damage_draw(0.0, 4.0);

    GeneratedStages out;
    for (std::int64_t stage = 1; stage <= in.stage_count; ++stage) {
        const std::int64_t place = fixed_position ? *fixed_position : weighted[draw(random)];
        const ordered_json track = pick_random_pool_item(in.pool, "track", "Track " + std::to_string(stage), random);
        const ordered_json car = pick_random_pool_item(in.pool, "car", "Car " + std::to_string(stage), random);
        const double time = generate_test_stage_time(place, in.points, in.stage_max_seconds, random);
        const int restarts = restarts_draw(random);
        const double damage = values::round_half_even(damage_draw(random), 3);
        out.entries.push_back(build_stage_result_entry_from_rows(stage, place, track, car, ordered_json(time),
                                                                 ordered_json(restarts), ordered_json(damage)));
        out.score += points_for_place(in.points, place);
        out.time += time;
        out.restarts += restarts;
    }
    return out;
}

ordered_json build_generated_tournament_result(std::string_view preset_id, std::string_view mode_id,
                                               std::optional<std::int64_t> minimum_score,
                                               const GeneratedResultInputs& in, std::string_view finished_at,
                                               TestRandom& random) {
    GeneratedStages stages;
    bool reached = false;
    for (int attempt = 0; attempt < 40 && !reached; ++attempt) {
        // Replaces the whole set, so entries and totals of a short attempt do not carry over.
        // Without a minimum the first set is taken.
        stages = build_random_test_stage_results(in, random);
        reached = !minimum_score || stages.score >= *minimum_score;
    }
    if (!reached) {
        // The best-paid place, the lower place among equals; place 1 for an empty table.
        std::int64_t top_position = 1;
        std::optional<std::int64_t> top_points;
        for (const auto& [place, value] : in.points) {
            // The first entry is taken whatever it pays, as top_points is still empty. If places 1
            // and 2 both pay 10, place 1 wins in either order.
            if (!top_points || value > *top_points || (value == *top_points && place < top_position)) {
                top_points = value;
                top_position = place;
            }
        }
        stages = build_random_test_stage_results(in, random, top_position);
    }
    return {{"season_id", std::string(config::DEFAULT_SEASON_ID)},
            {"preset_id", std::string(preset_id)},
            {"mode_id", std::string(mode_id)},
            {"score", stages.score},
            {"time_seconds", stages.time},
            {"restarts", stages.restarts},
            {"stages", stages.entries},
            {"finished_at", std::string(finished_at)},
            {"source", std::string(GENERATED_RESULT_SOURCE)}};
}

}  // namespace quelvar::rules

#endif
