#pragma once
// The ready-made, translated rows the knockout screen draws: one standings row per stage of the
// shown layer's run and one history row per ended run, plus the finish cell's target text and
// the commentary line of the current draw. Built afresh from the layer record on every call;
// nothing here is stored.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/knockout/records.h"

namespace quelvar::modes::knockout {

using ordered_json = nlohmann::ordered_json;

// A translation by key with named fields ({stage} and the like).
using TranslateFields = std::function<std::string(std::string_view key, const std::map<std::string, std::string>& fields)>;

struct KnockoutStandingsDisplayRow {
    std::string stage;   // "" when the row has no stage number
    std::string prize;   // the stage prize, comma-grouped, no unit
    std::string grid;    // "" when the row has no grid
    std::string status;  // translated; "" for upcoming; an unknown status as it is
    std::string finish;  // "P2", else the finish target text
    std::string car;     // the drawn car's name; "knockout_tbd" on the stage in progress; else ""
    std::string track;   // likewise
    bool active = false; // the stage is in progress
    bool operator==(const KnockoutStandingsDisplayRow&) const = default;
};

struct KnockoutHistoryDisplayRow {
    std::string result;       // "win", "loss", "cashed" (as stored, trimmed, lower-cased)
    std::string tag_text;     // victory, cash-out or defeat label
    std::string detail_text;  // the stage label, and " | +8,000 cr" for a banked run
    bool operator==(const KnockoutHistoryDisplayRow&) const = default;
};

// tr("knockout_finish_target"): a stage without a recorded finish.
std::string get_knockout_finish_target_text(const TranslateFields& tr);

// One row per stage row of `layer` (the new run's rows when it holds none), in order.
std::vector<KnockoutStandingsDisplayRow> get_knockout_standings_display_rows(const ordered_json& layer,
                                                                             LayerId layer_id,
                                                                             const KnockoutRecordContext& context,
                                                                             const TranslateFields& tr);
// One row per normalised history entry, newest first.
std::vector<KnockoutHistoryDisplayRow> get_knockout_history_display_rows(const ordered_json& layer,
                                                                         const TranslateFields& tr);
// The commentary of the layer's draw: `comment_text` of its `gacha_comment_entry` when that is a
// record, else "".
std::string get_knockout_comment_display_text(const ordered_json& layer,
                                              const std::function<std::string(ordered_json& entry)>& comment_text);

}  // namespace quelvar::modes::knockout
