/*
 * Decides whether an Academy lesson's completion check is met by tournament or competition
 * results. The check's type selects one of two callbacks supplied by the caller. The tournament
 * side compares a stored best score with the required one; the competition side looks for a public
 * accepted record by channel, preset and mode, first in the caller's lookup cache and then in the
 * source, and notes the outcome in the context's flags. On the UI thread a missing or stale
 * leaderboard gives a deferred answer instead of a final one, and a refresh or a retry is
 * requested.
 */
#include "services/modes/academy/bridge_checks.h"

#include <chrono>
#include <cmath>
#include <cstdint>

#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/rules.h"
#include "services/rules/presets.h"

namespace quelvar::academy {

namespace {

// Gives a missing value one form, so readers of the requirements need not tell empty text from
// null.
ordered_json text_or_null(std::string text) { return text.empty() ? ordered_json() : ordered_json(std::move(text)); }

// For log and reason texts: strings go in without JSON quotes, and null reads as "None".
std::string stored_text(const ordered_json& value) {
    if (value.is_null()) return "None";
    return value.is_string() ? value.get<std::string>() : values::to_text(value);
}

std::string or_dash(const std::string& text) { return text.empty() ? "-" : text; }
const char* py_bool(bool value) { return value ? "True" : "False"; }

// The default clock for timing lookups. It does not jump when the system time is set, and only
// differences between two readings mean something.
double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ordered_json extract_tournament_bridge_requirements(const ordered_json& rule_or_lesson) {
    // Each return path hands back all four keys, so callers can index "required_score" without
    // checking that it is there.
    ordered_json requirements = {{"required_score", 0}, {"required_mode", nullptr}, {"required_preset", nullptr},
                                 {"min_preset_rank", nullptr}};
    if (!rule_or_lesson.is_object()) return requirements;
    const ordered_json& nested = values::member(rule_or_lesson, "completion_check");
    // Accepts either a whole lesson, whose nested check wins when it is an object, or the check on
    // its own.
    const ordered_json& check = nested.is_object() ? nested : rule_or_lesson;
    requirements["required_score"] = get_rule_score_value(check);
    requirements["required_mode"] = text_or_null(read_as_text(values::member(check, "mode_id")));
    requirements["required_preset"] = text_or_null(values::to_lower(read_as_text(values::member(check, "preset_id"))));
    const ordered_json& min_rank = values::member(check, "min_preset_rank");
    // An absent rank and a negative answer from the preset rules both leave the null default in
    // place; rank 0 is a real rank and is kept.
    const int rank = min_rank.is_null() ? -1 : rules::get_preset_rank(min_rank);
    if (rank >= 0) requirements["min_preset_rank"] = rank;
    return requirements;
}

TournamentCheck tournament_result_meets_check(const ordered_json& completion_check, const ordered_json& best) {
    if (!completion_check.is_object() || !best.is_object()) return {};
    const std::int64_t required = extract_tournament_bridge_requirements(completion_check)["required_score"].get<std::int64_t>();
    const ordered_json& raw_score = values::member(best, "score");
    // A missing, falsy or unconvertible score counts as 0, so it can pass only when the required
    // score is not above 0.
    const std::int64_t score = values::is_truthy(raw_score) ? values::to_int(raw_score).value_or(0) : 0;
    // Reaching the requirement exactly is enough: with 5000 required, 4999 fails and 5000 passes.
    // Only the score is compared; preset and mode just enter the text below, so picking a fitting
    // best is left to the caller.
    if (score < required) return {};
    return {true, "Tournament bridge satisfied in preset=" + stored_text(values::member(best, "preset_id")) +
                      ", mode=" + stored_text(values::member(best, "mode_id")) + ", score=" + std::to_string(score) +
                      " (required=" + std::to_string(required) + ")"};
}

bool is_academy_lesson_completion_check_satisfied(
    const ordered_json& lesson, const std::function<bool(const ordered_json& check)>& tournament_check,
    const std::function<bool(const ordered_json& check, const std::string& lesson_id)>& competition_check) {
    if (!lesson.is_object()) return false;
    const ordered_json& stored = values::member(lesson, "completion_check");
    // A missing or malformed check becomes an empty object, whose type matches neither branch, so
    // the lesson counts as not satisfied.
    const ordered_json check = stored.is_object() ? stored : ordered_json::object();
    const std::string type = read_as_text(values::member(check, "type"));
    // An empty callback means not satisfied; calling it without this test would throw
    // std::bad_function_call.
    if (type == "tournament_score_at_least") return tournament_check && tournament_check(check);
    if (type == "accepted_result_exists") {
        return competition_check && competition_check(check, read_as_text(values::member(lesson, "lesson_id")));
    }
    return false;
}

void apply_bridge_lookup_effect(BridgeLookupEffect effect, BridgeFlagRefs flags,
                                const std::function<void()>& schedule_retry) {
    // The effect "none" leaves both flags as they were, "not_failed" clears only the failure mark,
    // and "fetched" also clears the scheduled retry.
    switch (effect) {
        case BridgeLookupEffect::none:
            return;
        case BridgeLookupEffect::not_failed:
            flags.lookup_failed = false;
            return;
        case BridgeLookupEffect::fetched:
            flags.lookup_failed = false;
            flags.retry_scheduled = false;
            return;
        case BridgeLookupEffect::fetch_failed:
            // Set before the callback runs, so a retry scheduler that looks at the flags already
            // sees the failure.
            flags.lookup_failed = true;
            if (schedule_retry) schedule_retry();
            return;
    }
}

ExternalCheckAnswer does_any_competition_result_meet_check(const ordered_json& completion_check,
                                                           const ordered_json& lesson_id,
                                                           CompetitionCheckContext& context) {
    if (!completion_check.is_object()) return {};
    const std::string lesson = read_as_text(lesson_id);
    const std::optional<std::string> channel = context.source.get_primary_competition_channel().first;
    // This return and the one above leave the flags and the lookup cache untouched; without a
    // channel there is nothing to look up.
    if (!channel || channel->empty()) return {};
    const std::string channel_id = *channel;
    const std::string mode = read_as_text(values::member(completion_check, "mode_id"));
    std::string preset = values::to_lower(read_as_text(values::member(completion_check, "preset_id")));
    // Filled in before the key and the lookup are built, so a check without a preset shares its
    // cache entry with one that names "pro".
    if (preset.empty()) preset = "pro";
    const std::int64_t required = get_rule_score_value(completion_check);
    const auto log = [&context](const std::string& line) {
        if (context.log) context.log(line);
    };
    const std::string where = "channel=" + channel_id + ", preset=" + or_dash(preset) + ", mode=" + or_dash(mode);
    // The separator keeps neighbouring parts apart; without it "ab" with "c" and "a" with "bc"
    // would make the same key.
    const std::string key = channel_id + '\x1f' + preset + '\x1f' + mode;
    const ordered_json* memo = context.lookup_cache != nullptr && context.lookup_cache->is_object()
                                   ? values::find_member(*context.lookup_cache, key)
                                   : nullptr;

    bool deferred = false;
    // Cleared at the start so that a deferral from an earlier check does not carry over to this
    // one.
    context.flags.lookup_deferred = false;
    ordered_json record;
    std::string timing_end;
    // A remembered lookup replays its flags together with its record, so a repeated check reports
    // the same failure or deferral without asking the source again.
    if (memo != nullptr && memo->is_object()) {
        record = values::member(*memo, "public_record");
        context.flags.lookup_failed = values::is_truthy(values::member(*memo, "lookup_failed"));
        deferred = values::is_truthy(values::member(*memo, "lookup_deferred"));
        context.flags.lookup_deferred = deferred;
        timing_end = std::string(" cached=True deferred=") + py_bool(deferred) + " elapsed=0ms";
    } else {
        const auto clock = context.monotonic_seconds ? context.monotonic_seconds : steady_seconds;
        const double started = clock();
        const std::optional<LeaderboardCacheEntry> cached =
            context.source.get_competition_leaderboard_cache_entry({preset, mode});
        const bool ui_deferred = context.on_ui_thread;
        bool circuit_open = false;
        // Only the UI thread defers, and only when the cached leaderboard is missing or no longer
        // fresh. With a fresh one the lookup below is treated as final there too.
        if (ui_deferred && (!cached || !context.source.is_competition_leaderboard_cache_fresh(*cached))) {
            deferred = true;
            // While the circuit is open, a retry is scheduled instead of requesting a refresh.
            if (context.source.is_supabase_circuit_open()) {
                circuit_open = true;
                if (context.schedule_retry) context.schedule_retry();
            } else if (context.request_refresh) {
                context.request_refresh("ui_deferred_lookup");
            }
        }
        PublicRecordLookup found =
            context.source.get_public_accepted_competition_record(channel_id, preset, mode, !ui_deferred, !ui_deferred);
        apply_bridge_lookup_effect(found.effect, context.flags, context.schedule_retry);
        record = found.record.is_object() ? std::move(found.record) : ordered_json();
        // Has to come after the effect is applied, because "not_failed" or "fetched" would clear
        // the mark again.
        if (circuit_open) context.flags.lookup_failed = true;
        const double elapsed_ms = (clock() - started) * 1000.0;
        // Deferred and failed lookups are stored as well, so later checks with the same key and
        // cache do not request another refresh. A caller that wants a new lookup needs a cache
        // without this entry.
        if (context.lookup_cache != nullptr && context.lookup_cache->is_object()) {
            (*context.lookup_cache)[key] = {{"public_record", record},
                                            {"lookup_failed", context.flags.lookup_failed.load()},
                                            {"lookup_deferred", deferred}};
        }
        timing_end = std::string(" cached=False deferred=") + py_bool(deferred) +
                     " elapsed=" + std::to_string(static_cast<long long>(std::nearbyint(elapsed_ms))) + "ms";
    }
    log("timing Academy competition bridge lookup: lesson_id=" + or_dash(lesson) + " channel=" + channel_id +
        " preset=" + or_dash(preset) + " mode=" + or_dash(mode) + " found=" + py_bool(record.is_object()) + timing_end);

    // Tested before the record is looked at: even a record that was found does not satisfy the
    // check while the lookup is deferred. The second value tells the caller that the answer is
    // still open.
    if (deferred) {
        context.flags.lookup_deferred = true;
        return {false, true};
    }
    if (!record.is_object()) {
        // The failure flag changes only the log line; an unreachable server and a missing record
        // both leave the check unsatisfied.
        if (context.flags.lookup_failed) {
            log("Competition bridge accepted-result check could not reach the server for " + where);
        } else {
            log("Competition bridge accepted-result check did not find a server-observed public accepted record for " +
                where);
        }
        return {};
    }
    const ordered_json& raw_score = values::member(record, "score");
    const std::int64_t score = values::is_truthy(raw_score) ? values::to_int(raw_score).value_or(0) : 0;
    // A requirement of 0 or less accepts any record object, even one without a score. With 500
    // required, a missing score counts as 0 and fails.
    if (required > 0 && score < required) {
        log("Competition bridge public accepted record was found but score was too low " + where +
            ", score=" + stored_text(raw_score) + ", required_score=" + std::to_string(required));
        return {};
    }
    log("Competition bridge satisfied with public accepted leaderboard record mode=" +
        stored_text(values::member(record, "mode_id")) + " preset=" + stored_text(values::member(record, "preset_id")));
    return {true, false};
}

}  // namespace quelvar::academy
