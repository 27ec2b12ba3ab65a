#pragma once
// A race lesson's fixed race description turned into the race selection every launch consumes:
// named content looked up in the shipped list, "random" (or nothing) drawn from the installed
// stock pools, the weather of the player's weather mode, and the lesson's start time and date.
#include <optional>
#include <string>

#include "core/values.h"
#include "services/modes/academy/lesson_content.h"

namespace quelvar::academy {

struct [[nodiscard]] LessonSelectionBuild {
    std::optional<ordered_json> selection;  // {car, track, weather, sun, date, season_date_profile}
    // Why there is none, in the words the launch shows ("Academy car not found in whitelist: ...").
    std::string error;
    // Set when the built race failed the last compatibility check: the refusal's translation key,
    // for the error box the caller shows before it reports `error`.
    std::optional<std::string> compatibility_error_key;
};

// The selection for `race_config`; random picks draw from `rng`. Changes nothing.
LessonSelectionBuild build_academy_selection_from_race_config(const LessonContentInputs& in,
                                                              const ordered_json& race_config, values::Mt19937& rng);

}  // namespace quelvar::academy
