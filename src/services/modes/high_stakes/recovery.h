#pragma once
// The bust-and-recovery cycle of the shared wallet: the stamp written when the balance reaches 0,
// the grant's amount, and whether the grant is due 24 hours after the bust. The local clock is
// passed in; stored times are local wall-clock texts to the second without a zone.
#include <cstdint>
#include <optional>
#include <string>

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "services/modes/high_stakes/labels.h"
#include "services/modes/high_stakes/tuning.h"

namespace quelvar::modes::high_stakes {

using ordered_json = nlohmann::ordered_json;

// `now` as a bust stamp: "YYYY-MM-DDTHH:MM:SS" of its local wall clock.
std::string format_high_stakes_bust_time(const QDateTime& now);

// The grant for a layer: the gold free amount once gold is unlocked or on the gold layer, else
// the silver daily amount. With no `is_gold_unlocked`, gold counts as unlocked when the gold
// layer is enabled and the "silver" record of `held_progress` (as held, not normalised) has
// chip_unlocked true.
std::int64_t get_high_stakes_daily_recovery_amount(const HighStakesTuning& tuning, LayerId layer,
                                                   std::optional<bool> is_gold_unlocked,
                                                   const ordered_json& held_progress);

struct HighStakesRecoveryStatus {
    bool eligible = false;                        // balance 0 and a bust time
    bool should_grant = false;                    // the grant is due now
    std::optional<std::int64_t> remaining_hours;  // 0..24; none when not eligible
    std::string display_text;
    std::optional<std::string> last_busted_at;  // the bust time as read, trimmed
    std::int64_t recovery_amount = 0;
    std::optional<LayerId> layer_id;  // only when the bust time was read
    bool operator==(const HighStakesRecoveryStatus&) const = default;
};

// The status of a layer record (or any record with "balance", "last_busted_at" and optionally
// "chip_unlocked"). A bust time that does not read as a date or date-time is due at once; one in
// the future counts as no time elapsed; one with a zone offset is taken at its local time.
HighStakesRecoveryStatus get_high_stakes_recovery_status(const ordered_json& layer_progress, LayerId layer,
                                                         const ordered_json& held_progress, const QDateTime& now,
                                                         const HighStakesTuning& tuning, const TranslateFields& tr);

}  // namespace quelvar::modes::high_stakes
