#pragma once
// The repair of a knockout stage's draw after content was excluded from the content list: the
// draw is cleared (on gold a joker-locked slot keeps its value while the reloaded pool still
// holds it), an excluded locked slot is unlocked and its paid joker given back, one spin is given
// back, an open round is closed and the commentary cleared.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/knockout/records.h"

namespace quelvar::modes::knockout {

using ordered_json = nlohmann::ordered_json;

struct [[nodiscard]] KnockoutSelectionRepair {
    ordered_json layer;                  // to store; the callers save
    std::vector<std::string> log_lines;  // info lines for the application log, in order
};

// `layer` is the stored record of `layer_id`; `pool` the reloaded content pool (a record with the
// lists "car", "track" and "weather"; a missing list is empty). A car or weather stays while a pool
// row has its `ID`; a track while one has its `ID` and the same trimmed `ID_layout`; a start time
// always stays.
KnockoutSelectionRepair repair_knockout_selection_after_whitelist_exclusion(const ordered_json& layer,
                                                                            LayerId layer_id,
                                                                            const ordered_json& pool,
                                                                            const KnockoutRecordContext& context);

}  // namespace quelvar::modes::knockout
