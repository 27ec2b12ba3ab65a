#pragma once
// The one high-stakes progress record of the career (`HighStakesProgress`: a shared wallet and a
// silver and a gold `HighStakesLayerProgress`), its parts' defaults, the normalisation that reads
// every form it was ever stored in, the saved form, writing a layer back with the wallet kept in
// step, and the search for the open round. Free functions over JSON records: they never change
// their arguments and never throw on bad data.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "services/modes/high_stakes/labels.h"
#include "services/modes/high_stakes/tuning.h"
#include "services/modes/race_package.h"

namespace quelvar::modes::high_stakes {

using ordered_json = nlohmann::ordered_json;

// Lower-case finish texts that mark a round as not finished when no abandoned flag is stored.
inline constexpr std::array<std::string_view, 7> RETIRED_STATUS_TOKENS = {"abandon", "retired",  "сход",   "ritiro",
                                                                          "dnf",     "abandono", "ausfall"};

// What a read of the record needs besides the record: the tuning, the local clock (a balance of
// 0 without a bust time is stamped with it; a grant falls due against it), the selected
// difficulty preset as the application holds it (only to unwrap the per-preset form), the
// translations (DNF texts, target labels) and the season date of a weather row.
struct HighStakesReadContext {
    const HighStakesTuning& tuning;
    QDateTime now;
    std::string selected_preset = "pro";
    TranslateFields tr;
    SeasonDateLookup season_date;
};

// ---------------------------------------------------------------- defaults

// version 1, the silver start balance at the top and in both layers, silver active.
ordered_json get_default_high_stakes_progress(const HighStakesTuning& tuning);
ordered_json get_default_high_stakes_layer_progress(const HighStakesTuning& tuning, LayerId layer);
// target_key "top10", stake 0, an empty package, no session key, not started.
ordered_json get_default_high_stakes_active_round();
// finished, target_key, payout, time, weather, track, car: "-" each, the target "".
ordered_json get_default_high_stakes_last_result();

// ---------------------------------------------------------------- normalisation

// Any stored value as a well-formed record. Reads the layered form, the per-preset form, layer
// records without a balance (the top-level balance is the wallet), a record without layer records
// (its top-level balance is kept as the wallet) and anything else (the default). Normalising a
// normalised record with the same clock gives it back unchanged. Applies a recovery grant that is
// due and stamps a bust that has no time.
ordered_json get_normalized_high_stakes_progress(const ordered_json& raw_progress, const HighStakesReadContext& ctx);

// A stored open round for a layer: null when it is not a record; target, stake (at least 0, not
// capped), package, session key (null when absent or unreadable) and started normalised, other
// keys kept.
ordered_json get_normalized_high_stakes_active_round(const ordered_json& raw_round, LayerId layer,
                                                     const HighStakesReadContext& ctx);

// The first 16 stored entries that are records, as rows {finish, stake_value, target_key, bet,
// delta, positive, abandoned}; a DNF row shows the current DNF text and its bet is recomputed.
ordered_json get_normalized_high_stakes_history_rows(const ordered_json& raw_rows, const HighStakesReadContext& ctx);

// The stored last result over the default; "abandoned" is added for a stored record only.
ordered_json get_normalized_high_stakes_last_result(const ordered_json& raw_result, const HighStakesReadContext& ctx);

// A history row's bet text: "1,500 cr | Top 3"; without a target the stored bet, else "-".
std::string high_stakes_history_bet_text(std::int64_t stake, std::string_view target_key,
                                         const ordered_json& stored_bet, const TranslateFields& tr);

// ---------------------------------------------------------------- reading and writing

// The record for the career save: normalised, with stake_value 0 in every layer without an open
// round (a chosen but unplaced stake is not kept across a restart).
ordered_json get_sanitized_high_stakes_progress_for_save(const ordered_json& raw_progress,
                                                         const HighStakesReadContext& ctx);

// The layer as the active one, "silver" when unset.
LayerId get_current_high_stakes_layer_id(const ordered_json& progress);

// Writes a layer record back: it replaces the layer; when it carries a balance, that balance
// (at least 0), the bust flag and, when busted, the record's bust time go to the top level and
// both layers. The result is normalised.
ordered_json write_high_stakes_layer(const ordered_json& progress, const ordered_json& layer_progress, LayerId layer,
                                     const HighStakesReadContext& ctx);

// The layer holding an open round, searched from the preferred layer and then silver, gold.
struct HighStakesRoundContext {
    LayerId layer = LayerId::silver;
    ordered_json round;  // normalised for its layer
};
// The open round of the preferred layer (nothing: the active one), else of the other layer.
std::optional<HighStakesRoundContext> get_high_stakes_active_round_context(const ordered_json& progress,
                                                                           std::optional<LayerId> preferred,
                                                                           const HighStakesReadContext& ctx);
// A round is open on either layer.
bool is_high_stakes_round_open_on_any_layer(const ordered_json& progress);

}  // namespace quelvar::modes::high_stakes
