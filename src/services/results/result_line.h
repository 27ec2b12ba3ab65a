#pragma once
// The line the overlay app appends to its results file when a race ends, read back into a
// record. Only a line whose signature has been checked and removed is ever parsed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::results {

using nlohmann::ordered_json;

struct ParsedResultLine {
    std::string finished_at;
    std::string reason;
    std::int64_t cars = 0;
    std::int64_t position = 0;
    double gap_seconds = 0.0;
    double time_seconds = 0.0;
    std::int64_t restarts = 0;
    std::string track_name;
    std::string car_name;
    double max_damage_percent = 0.0;
    double max_body_damage_percent = 0.0;
    std::string session_key;  // the digits as written, leading zeros kept
    std::string session_mode;
    std::string lesson_id;
    std::string player_name;
    std::string current_stage;

    bool operator==(const ParsedResultLine&) const = default;
};

// The record of a signature-free line, or nothing when the text does not follow the layout or
// one of its numbers does not convert. Free texts end at the earliest separator that still
// lets the rest of the line match. Never throws.
std::optional<ParsedResultLine> parse_lua_result_line(std::optional<std::string_view> text);

// The smallest damage limit among a lesson's goal rules, nothing when it sets none.
using LessonDamageLimit = std::function<std::optional<double>(const ordered_json& lesson)>;

// The damage limit, in percent, of a race whose configuration comes from a record: the
// record's own "max_damage_percent" (never below 0), else the lesson's goal limit as it
// stands, else the balance value. An override that does not convert falls back to the
// balance value.
double resolve_race_max_damage_percent(const ordered_json* race_config, const ordered_json* lesson,
                                       double balance_max_damage_percent,
                                       const LessonDamageLimit& lesson_goal_limit = {});

}  // namespace quelvar::results
