#pragma once
// Finished tournaments: the one rule that ranks two results, the per-preset last and best
// slots, and the search for the best result over presets, spin modes and the local
// leaderboard. Generated (developer) results are stored as the last result but never ranked.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::rules {

using ordered_json = nlohmann::ordered_json;

inline constexpr std::string_view GENERATED_RESULT_SOURCE = "generated";

// True when `candidate` ranks strictly above `baseline`: higher score, then fewer restarts, then
// less time. A candidate without points never ranks above anything; a tie never displaces.
bool is_tournament_result_better(const ordered_json& candidate, const ordered_json& baseline);

// A result the developer tools made up (`source` "generated"): never a best, never submitted.
bool is_generated_result(const ordered_json& record);

// The last record of `preset_id` in `mode_id` from the preset's normalised record; null when the
// slot is empty or belongs to another preset.
ordered_json completed_tournament_for_mode(const ordered_json& progress, std::string_view preset_id,
                                           std::string_view mode_id);

// Stores `result` in the preset's normalised record: always as the last (overall and under its
// `mode_id`), and as a best where it ranks above the holder. `whitelist_mode` is added when the
// result has none. Returns the stored record; `progress` is updated in place.
ordered_json store_completed_tournament(ordered_json& progress, std::string_view preset_id, const ordered_json& result,
                                        std::string_view whitelist_mode);

// What the best-result search looks at.
struct BestResultQuery {
    ordered_json preset_id;        // one preset (trimmed, any case); blank: every preset
    ordered_json min_preset_rank;  // with no preset: presets of at least this rank (a whole number)
    ordered_json mode_id;          // one spin mode (trimmed, any case); blank: every spin mode
};
// The eligible presets and spin modes, in their table order; empty when none is.
std::vector<std::string> eligible_presets(const BestResultQuery& query);
std::vector<std::string> eligible_modes(const BestResultQuery& query);

// Appends the candidates of one preset's normalised record: the bests by mode, the best, the
// lasts by mode, the last; only records of that preset in an eligible mode.
void append_progress_candidates(const ordered_json& progress, std::string_view preset_id,
                                const std::vector<std::string>& modes, ordered_json& candidates);
// Appends one candidate per leaderboard record of the eligible presets and modes. Throws
// std::invalid_argument when a level of the document is neither a map nor an allowed empty value;
// the candidates appended until then stay.
void append_leaderboard_candidates(const ordered_json& leaderboard, const std::vector<std::string>& presets,
                                   const std::vector<std::string>& modes, ordered_json& candidates);
// The best of the candidates in their order (the earliest among equals); null when none has
// points. Generated results take no part.
ordered_json pick_best_result(const ordered_json& candidates);

// The local leaderboard document as the program keeps it, read without ever writing the file:
// a missing or unreadable file gives the default document.
ordered_json read_leaderboard_document(const std::filesystem::path& path);

}  // namespace quelvar::rules
