#pragma once
// The bridge checks: the requirements a check or lesson names and whether the best completed
// tournament meets them (the best tournament itself is looked up by the caller), and whether the
// player's competition channel holds a public accepted record that meets a check, which on the UI
// thread is never fetched but put off to the background refresh.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/modes/academy/bridge_result.h"
#include "services/modes/academy/bridge_source.h"

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// {required_score, required_mode, required_preset, min_preset_rank}: the lesson's completion
// check when it has one, else the record itself.
ordered_json extract_tournament_bridge_requirements(const ordered_json& rule_or_lesson);

struct [[nodiscard]] TournamentCheck {
    bool met = false;
    std::optional<std::string> log_line;  // "Tournament bridge satisfied in preset=..."; without the prefix
};
// `best` is the best completed tournament for the check's requirements (null for none).
TournamentCheck tournament_result_meets_check(const ordered_json& completion_check, const ordered_json& best);

// The lesson's completion check by its type (trimmed, letter case kept): the two handed-in
// checks, false for any other type.
bool is_academy_lesson_completion_check_satisfied(
    const ordered_json& lesson, const std::function<bool(const ordered_json& check)>& tournament_check,
    const std::function<bool(const ordered_json& check, const std::string& lesson_id)>& competition_check);

// A look-up's effect applied to the flags; a failed forced fetch arms the retry.
void apply_bridge_lookup_effect(BridgeLookupEffect effect, BridgeFlagRefs flags,
                                const std::function<void()>& schedule_retry);

struct CompetitionCheckContext {
    BridgeRecordSource& source;
    BridgeFlagRefs flags;
    // (channel, preset, mode) to the memoized look-up while the academy view refreshes; null
    // outside a refresh. UI thread only.
    ordered_json* lookup_cache = nullptr;
    bool on_ui_thread = true;
    std::function<void()> schedule_retry;
    std::function<void(const std::string& reason)> request_refresh;
    std::function<void(const std::string& line)> log;  // without the "Academy: " prefix
    std::function<double()> monotonic_seconds;         // the steady clock when empty
};

// "accepted_result_exists": met when the channel's public accepted record reaches the check's
// score. Deferred (and not met) when the UI thread would need a fetch.
ExternalCheckAnswer does_any_competition_result_meet_check(const ordered_json& completion_check,
                                                           const ordered_json& lesson_id,
                                                           CompetitionCheckContext& context);

}  // namespace quelvar::academy
