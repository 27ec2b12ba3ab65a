#pragma once
// The knockout progress records (`KnockoutProgress`, `KnockoutLayerProgress`, `KnockoutStageRow`,
// `KnockoutActiveRound`, `KnockoutHistoryRow`): their new forms and the normalisers that turn any
// stored value, older per-preset saves included, into a well-formed record. Records stay json so
// the keys this code does not name survive a save; every function returns a new value, never
// throws, and normalising a normalised record changes nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/modes/knockout/tuning.h"
#include "services/modes/race_package.h"

namespace quelvar::modes::knockout {

using ordered_json = nlohmann::ordered_json;

// How a run ended, as the layer's `tournament_result` and the history rows hold it.
inline constexpr std::array<std::string_view, 3> KNOCKOUT_RESULTS = {"win", "loss", "cashed"};
inline constexpr std::array<std::string_view, 4> KNOCKOUT_STAGE_STATUSES = {"upcoming", "in_progress", "success",
                                                                            "defeat"};

// What the normalisers need beyond the stored value: the tuning of both layers (both goals are
// measured on each layer) and the season date a package without a date takes from its weather.
struct KnockoutRecordContext {
    KnockoutTuning tuning;
    SeasonDateLookup season_date;
};

// The normalised text of a value: its text form trimmed and lower-cased; a value that reads false
// is the empty text and a value that is not text is its json form, which matches no word.
std::string knockout_normalized_text(const ordered_json& value);

// The stage rows of a new run on `layer`: stage 1 "in_progress", the others "upcoming".
ordered_json get_default_knockout_stage_rows(LayerId layer, const KnockoutTuning& tuning);
// A new layer record, its 21 keys in order; `joker_remaining` is the layer's joker charges.
ordered_json get_default_knockout_layer_progress(LayerId layer, const KnockoutTuning& tuning);
// version 1, active layer "silver", a new silver and gold layer; no `balance` until normalised.
ordered_json get_default_knockout_progress(const KnockoutTuning& tuning);

// At most the first 16 stored entries are read; entries that are no record or whose result is
// not win/loss/cashed are dropped; each row is rebuilt as {result, stage ≥ 1, amount ≥ 0}.
ordered_json get_normalized_knockout_history_rows(const ordered_json& raw_rows);
// Exactly the layer's stage count of rows numbered 1..n, grids recomputed, statuses checked
// (an unknown one is "in_progress" on `current_stage_index`, else "upcoming"); stored keys of
// the rows are kept. A stored value that is no list gives the new run's rows.
ordered_json get_normalized_knockout_stage_rows(const ordered_json& raw_rows, std::int64_t current_stage_index,
                                                LayerId layer, const KnockoutRecordContext& context);
// Null when the stored value is no record; else exactly stage_index, race_package, session_key
// and started.
ordered_json get_normalized_knockout_active_round(const ordered_json& raw_round,
                                                  const SeasonDateLookup& season_date = {});
// One layer; `shared_balance` (when given) replaces the stored balance.
ordered_json get_normalized_knockout_layer_progress(const ordered_json& raw_layer, LayerId layer,
                                                    std::optional<std::int64_t> shared_balance,
                                                    const KnockoutRecordContext& context);
// The whole progress. An older save without "silver" and "gold" keys held one record per preset:
// the one under `selected_preset` is read when it reads true, else the one under "pro", and it
// is used when it is a record; otherwise the first record in preset order. The active layer's
// balance becomes the one balance of the container and both layers.
ordered_json get_normalized_knockout_progress(const ordered_json& raw_progress, std::string_view selected_preset,
                                              const KnockoutRecordContext& context);

}  // namespace quelvar::modes::knockout
