#pragma once
// Whether a result or a submission repeats the tracked one, and which channel the player is
// known by. Pure: the tracked record comes in as a copy, so a worker may ask with the one the
// main thread took for it before it started.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// The spin mode a payload's result was played in, the empty text when it names none.
std::string submission_result_mode(const ordered_json& payload);

// The finished tournament is the result of `tracked` (the record of its mode); false when either
// is missing or empty.
bool is_result_already_submitted(const ordered_json& finished, const ordered_json& tracked);

// The payload repeats `tracked` (the record of its result's mode): the same video id, compared
// exactly, or else the same result.
bool is_duplicate_competition_submission(const ordered_json& payload, const ordered_json& tracked);

// The channel of the tracked record when it names one (its title as stored, possibly empty),
// else the primary channel.
std::pair<std::string, std::string> known_competition_channel(const ordered_json& tracked,
                                                              const std::pair<std::string, std::string>& primary);

// The two channel identities side by side, for a report's diagnostics; null where one is missing.
ordered_json competition_report_debug_snapshot(const std::string& selected_preset, const ordered_json& tracked,
                                               const std::pair<std::string, std::string>& primary);

}  // namespace quelvar::competition
