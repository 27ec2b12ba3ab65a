#pragma once
// The background refresh of the competition bridge: which leaderboards the bridge lessons need,
// one worker run that fetches them into the leaderboard cache (it grades nothing), and what the
// run's finish does on the UI thread.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/academy/bridge_source.h"

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

inline constexpr int ACADEMY_BRIDGE_RETRY_DELAY_MS = 8000;
inline constexpr std::string_view ACADEMY_BRIDGE_DEFAULT_REASON = "bridge_lookup";
inline constexpr std::string_view ACADEMY_BRIDGE_RERUN_REASON = "rerun_requested";

struct BridgeServerCheck {
    std::string lesson_id;  // the first bridge lesson that needs the leaderboard
    std::string preset_id;
    std::string mode_id;
    bool operator==(const BridgeServerCheck&) const = default;
};

// One check per (preset, mode) that an "accepted_result_exists" rule of a bridge lesson names
// (the type matched exactly, letter case included); a rule without a preset asks for
// `competition_preset`. Locked lessons count too.
std::vector<BridgeServerCheck> get_academy_bridge_server_checks(const ordered_json& catalogue,
                                                                std::string_view competition_preset);

struct BridgeRefreshCounts {
    int fetched = 0;
    int found = 0;
    int failed = 0;
};

// The worker's loop: each check fetched for the channel in turn, until the circuit opens (one
// failure, the retry armed). No channel: nothing is fetched. Blocks; worker thread.
BridgeRefreshCounts run_academy_bridge_server_checks(const std::string& channel_id,
                                                     const std::vector<BridgeServerCheck>& checks,
                                                     BridgeRecordSource& source, BridgeFlagRefs flags,
                                                     const std::function<void()>& schedule_retry);

struct BridgeFinishPlan {
    std::string log_line;  // without the "Academy: " prefix
    bool refresh_view = false;
    bool rerun = false;
    bool arm_retry = false;
};

// What the finish does: the view refreshes (in the academy mode) when something was found or
// every fetch went through; a rerun asked for meanwhile runs only when nothing failed and the
// circuit is closed; a failure arms the retry instead.
BridgeFinishPlan plan_academy_bridge_finish(const std::string& reason, std::size_t check_count,
                                            const BridgeRefreshCounts& counts, bool rerun_requested,
                                            bool academy_mode, bool circuit_open);

}  // namespace quelvar::academy
