/*
 * Ranks finished tournaments, stores them in the progress document and gathers candidates for a
 * best result. One comparison, is_tournament_result_better, decides both what is stored as a best
 * and what pick_best_result returns. The eligible preset and mode lists fit the two append
 * functions, which add to a candidates array that pick_best_result can then scan. An equal result
 * does not replace an earlier one, so the order of appending decides ties. Generated results may
 * be stored as the last tournament but are barred from the bests.
 */
#include "services/rules/completed.h"

#include <algorithm>
#include <stdexcept>

#include "config/constants.h"
#include "core/values.h"
#include "services/progress/leaderboard_records.h"

namespace quelvar::rules {

namespace {

using progress::_safe_float;
using progress::_safe_int;

// This and the two readers below need an object, since value() throws on other json types; the
// callers make sure of that first. A missing key reaches the conversion as null.
std::int64_t score_of(const ordered_json& record) { return _safe_int(record.value("score", ordered_json())); }
std::int64_t restarts_of(const ordered_json& record) { return _safe_int(record.value("restarts", ordered_json())); }
// A null time_seconds counts as missing and falls back to `time`.
double time_of(const ordered_json& record) {
    // Older records carry `time`; a stored `time_seconds` of 0.0 still counts as given.
    if (const auto it = record.find("time_seconds"); it != record.end() && !it->is_null()) return _safe_float(*it);
    return _safe_float(record.value("time", ordered_json()));
}

// The text of a json value as the rules compare it: null is blank.
std::string text_of(const ordered_json& value) {
    if (value.is_null()) return {};
    return value.is_string() ? value.get<std::string>() : values::to_text(value);
}

bool is_spin_mode(std::string_view mode) { return config::find_spin_mode(mode) != nullptr; }

using values::member;

}  // namespace

// Compares score (higher wins), then restarts (fewer), then time (shorter), moving on only when
// the values are equal. With 50 points each, 1 restart in 300 seconds beats 2 restarts in 200
// seconds, because time is not reached.
bool is_tournament_result_better(const ordered_json& candidate, const ordered_json& baseline) {
    if (!candidate.is_object()) return false;
    const std::int64_t candidate_score = score_of(candidate);
    // Comes before the baseline check, so a result without points is not better even than no
    // result at all.
    if (candidate_score <= 0) return false;
    if (!baseline.is_object() || baseline.empty()) return true;
    const std::int64_t baseline_score = score_of(baseline);
    if (candidate_score != baseline_score) return candidate_score > baseline_score;
    const std::int64_t candidate_restarts = restarts_of(candidate);
    const std::int64_t baseline_restarts = restarts_of(baseline);
    if (candidate_restarts != baseline_restarts) return candidate_restarts < baseline_restarts;
    const double candidate_time = time_of(candidate);
    const double baseline_time = time_of(baseline);
    if (candidate_time != baseline_time) return candidate_time < baseline_time;
    // A full tie is not better, so the result already held stays.
    return false;
}

bool is_generated_result(const ordered_json& record) {
    return record.is_object() && member(record, "source") == ordered_json(std::string(GENERATED_RESULT_SOURCE));
}

// One entry is kept per mode, so a later tournament with another preset replaces it and this then
// answers null for the earlier preset.
ordered_json completed_tournament_for_mode(const ordered_json& progress, std::string_view preset_id,
                                           std::string_view mode_id) {
    const ordered_json& entry = member(member(progress, "last_completed_tournaments_by_mode"), mode_id);
    if (entry.is_object() && member(entry, "preset_id") == ordered_json(std::string(preset_id))) return entry;
    return nullptr;
}

// Writes the last results on every call and the bests only when the record earns them, and returns
// the record as stored. A progress value that is not a map is replaced by an empty one.
ordered_json store_completed_tournament(ordered_json& progress, std::string_view preset_id, const ordered_json& result,
                                        std::string_view whitelist_mode) {
    if (!progress.is_object()) progress = ordered_json::object();
    // Works on a copy that has to be written back below; edits to it do not reach `progress` by
    // themselves.
    ordered_json last_by_mode = member(progress, "last_completed_tournaments_by_mode");
    if (!last_by_mode.is_object()) last_by_mode = ordered_json::object();

    ordered_json record = result.is_object() ? result : ordered_json::object();
    record["preset_id"] = std::string(preset_id);
    // The preset id above is overwritten, while a whitelist_mode key already in the result stays,
    // even if its value is null.
    if (!record.contains("whitelist_mode")) record["whitelist_mode"] = std::string(whitelist_mode);

    const ordered_json& mode_value = member(record, "mode_id");
    const std::string mode = values::is_truthy(mode_value) ? text_of(mode_value) : std::string();
    // Any non-blank mode is kept here, unlike the per-mode best below, which takes spin modes
    // alone. Without a mode the record goes to the overall entry only.
    if (!mode.empty()) last_by_mode[mode] = record;
    progress["last_completed_tournament"] = record;
    progress["last_completed_tournaments_by_mode"] = last_by_mode;

    ordered_json best_by_mode = member(progress, "best_completed_tournaments_by_mode");
    if (!best_by_mode.is_object()) best_by_mode = ordered_json::object();
    // A made-up result is kept as the last one, so the screen shows it, but never as a best.
    if (score_of(record) > 0 && !is_generated_result(record)) {
        // The two bests are judged independently: a score of 40 against a mode best of 30 and an
        // overall best of 60 replaces the mode best alone.
        if (is_spin_mode(mode) && is_tournament_result_better(record, member(best_by_mode, mode))) {
            best_by_mode[mode] = record;
        }
        if (is_tournament_result_better(record, member(progress, "best_completed_tournament"))) {
            progress["best_completed_tournament"] = record;
        }
        progress["best_completed_tournaments_by_mode"] = best_by_mode;
    }
    return record;
}

// A named preset gives a list of itself, or an empty list when it is unknown; it does not widen to
// all presets, and the minimum rank is not applied to it. The rank counts only when no preset is
// named.
std::vector<std::string> eligible_presets(const BestResultQuery& query) {
    std::vector<std::string> out;
    const std::string wanted = values::trim_lower(text_of(query.preset_id));
    if (!wanted.empty()) {
        if (std::find(config::PRESET_IDS.begin(), config::PRESET_IDS.end(), wanted) != config::PRESET_IDS.end()) {
            out.push_back(wanted);
        }
        return out;
    }
    // A minimum that is negative or not stored as an integer, such as 2.0, sets no limit.
    const bool ranked = query.min_preset_rank.is_number_integer() && query.min_preset_rank.get<std::int64_t>() >= 0;
    for (std::size_t rank = 0; rank < config::PRESET_IDS.size(); ++rank) {
        // The rank is the position in PRESET_IDS, counted from 0: a minimum of 2 drops the first
        // two presets.
        if (ranked && static_cast<std::int64_t>(rank) < query.min_preset_rank.get<std::int64_t>()) continue;
        out.emplace_back(config::PRESET_IDS[rank]);
    }
    return out;
}

// Follows the same rule as the presets: an unknown name gives an empty list and a blank one gives
// every spin mode.
std::vector<std::string> eligible_modes(const BestResultQuery& query) {
    std::vector<std::string> out;
    const std::string wanted = values::trim_lower(text_of(query.mode_id));
    if (!wanted.empty()) {
        if (is_spin_mode(wanted)) out.push_back(wanted);
        return out;
    }
    for (const auto& mode : config::SPIN_MODES) out.emplace_back(mode.key);
    return out;
}

// One tournament may be added several times, for example as the best and the last of its mode.
// This does not change the pick, since an equal copy does not replace the first.
void append_progress_candidates(const ordered_json& progress, std::string_view preset_id,
                                const std::vector<std::string>& modes, ordered_json& candidates) {
    const auto consider = [&](const ordered_json& item) {
        if (!item.is_object()) return;
        // An item without a preset_id is accepted and given the requested one below; a stored id
        // that differs, null included, drops the item.
        if (const auto it = item.find("preset_id"); it != item.end() && *it != ordered_json(std::string(preset_id)))
            return;
        const ordered_json& mode = member(item, "mode_id");
        // An item without a mode passes whichever modes were asked for.
        if (values::is_truthy(mode) && std::find(modes.begin(), modes.end(), text_of(mode)) == modes.end()) {
            return;
        }
        ordered_json copy = item;
        copy["preset_id"] = std::string(preset_id);
        candidates.push_back(std::move(copy));
    };
    // Bests go in before last results, and per-mode entries before the overall one, so on a tie
    // the stored best is picked.
    const ordered_json& best_by_mode = member(progress, "best_completed_tournaments_by_mode");
    for (const auto& mode : modes) consider(member(best_by_mode, mode));
    consider(member(progress, "best_completed_tournament"));
    const ordered_json& last_by_mode = member(progress, "last_completed_tournaments_by_mode");
    for (const auto& mode : modes) consider(member(last_by_mode, mode));
    consider(member(progress, "last_completed_tournament"));
}

namespace {

// A level of the leaderboard document; `empty_ok` lets a false value (null, [], "" ...) count as
// empty, otherwise only a missing key does.
const ordered_json& level(const ordered_json& parent, std::string_view key, bool empty_ok, std::string_view what) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const ordered_json empty_map = ordered_json::object();
    const auto it = parent.find(std::string(key));
    if (it == parent.end()) return empty_map;
    if (it->is_object()) return *it;
    // With empty_ok a null level reads as an empty map; without it the same null throws, and only
    // an absent key is taken as empty.
    if (empty_ok && !values::is_truthy(*it)) return empty_map;
    throw std::invalid_argument(std::string(what) + " is not a map");
}

}  // namespace

// Reads the default season alone. A level of the wrong type throws, and candidates appended before
// that point stay in the array.
void append_leaderboard_candidates(const ordered_json& leaderboard, const std::vector<std::string>& presets,
                                   const std::vector<std::string>& modes, ordered_json& candidates) {
    if (!leaderboard.is_object()) throw std::invalid_argument("the leaderboard document is not a map");
    const ordered_json& seasons = level(leaderboard, "seasons", true, "seasons");
    const ordered_json& season = level(seasons, config::DEFAULT_SEASON_ID, false, "the season");
    const ordered_json& preset_nodes = level(season, "presets", false, "presets");
    for (const auto& preset : presets) {
        const ordered_json& entry = level(preset_nodes, preset, true, "a preset");
        const ordered_json& boards = level(entry, "leaderboards", false, "leaderboards");
        for (const auto& mode : modes) {
            const auto it = boards.find(mode);
            // A null or empty list is skipped before the type check, so it does not throw.
            if (it == boards.end() || !values::is_truthy(*it)) continue;
            if (!it->is_array()) throw std::invalid_argument("a leaderboard list is not a list");
            for (const auto& record : *it) {
                // Records the developer tools made up are no results to rank.
                if (!record.is_object() || is_generated_result(record)) continue;
                const ordered_json& date = member(record, "date");
                const std::string date_text = values::is_truthy(date) ? text_of(date) : std::string();
                // Preset and mode come from the record's place in the document, not from its own
                // fields. `time` is stored as time_seconds, the key the comparison reads first.
                candidates.push_back({{"preset_id", preset},
                                      {"mode_id", mode},
                                      {"score", _safe_int(member(record, "score"))},
                                      {"restarts", _safe_int(member(record, "restarts"))},
                                      {"time_seconds", _safe_float(member(record, "time"))},
                                      {"finished_at", date_text},
                                      {"date", date_text},
                                      {"source", "leaderboard"}});
            }
        }
    }
}

// Starts from null, which any positive score beats, and still returns null when the input is no
// array or no candidate has points.
ordered_json pick_best_result(const ordered_json& candidates) {
    ordered_json best;
    if (!candidates.is_array()) return best;
    for (const auto& candidate : candidates) {
        if (is_generated_result(candidate)) continue;
        if (is_tournament_result_better(candidate, best)) best = candidate;
    }
    return best;
}

ordered_json read_leaderboard_document(const std::filesystem::path& path) {
    auto loaded = values::read_json_file(path, values::Bom::Allow);
    // The defaults serve twice: as the document when the file gives none, and as the reference for
    // normalization, which both cases pass through.
    const ordered_json defaults = config::get_default_leaderboard_data();
    return progress::normalize_leaderboard_data(loaded ? std::move(*loaded) : defaults, defaults,
                                                config::DEFAULT_SEASON_ID, config::PRESET_IDS, config::SPIN_MODES,
                                                config::LEADERBOARD_LIMIT);
}

}  // namespace quelvar::rules
