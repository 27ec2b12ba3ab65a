#pragma once
// race.ini, the file the game reads to know which session to start: one quick race or practice
// on one track layout, the player's car as [CAR_0] and every AI opponent in the same model. The
// file is generated whole for each launch; the player's name, nationality and nation code are
// read back from the previous file first, so an identity stored there carries over. Nothing
// here keeps state or logs; failures come back as outcomes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::race_config {

using ordered_json = nlohmann::ordered_json;

// The player as race.ini names them in [CAR_0] (DRIVER_NAME, NATIONALITY, NATION_CODE).
struct PlayerProfile {
    std::string driver_name;
    std::string nationality;
    std::string nation_code;
    bool operator==(const PlayerProfile&) const = default;
};
inline const PlayerProfile DEFAULT_PLAYER_PROFILE{"Player 1", "Italy", "ITA"};

struct OpponentDriver {
    std::string_view name;
    std::string_view nationality;
    std::string_view nation_code;
};
// The AI drivers in their stored order; a seeded race permutes a copy of it.
inline constexpr std::array<OpponentDriver, 30> OPPONENT_DRIVER_POOL{{
    {"Julien Marchand", "France", "FRA"},
    {"Tyler Brooks", "USA", "USA"},
    {"Aleksi Koskinen", "Finland", "FIN"},
    {"Tomasz Wrona", "Poland", "POL"},
    {"Matteo Ferraresi", "Italy", "ITA"},
    {"Oskar Lindqvist", "Sweden", "SWE"},
    {"Javier Ortega", "Spain", "ESP"},
    {"Oliver Hartley", "Great Britain", "GBR"},
    {"Lukas Brandt", "Germany", "GER"},
    {"Daan Visser", "Netherlands", "NED"},
    {"Cian Gallagher", "Ireland", "IRL"},
    {"Thibault Peeters", "Belgium", "BEL"},
    {"Haruto Kanda", "Japan", "JPN"},
    {"Duarte Figueira", "Portugal", "POR"},
    {"Mads Kjeldsen", "Denmark", "DEN"},
    {"Kacper Zielinski", "Poland", "POL"},
    {"Rafael Mendonca", "Brazil", "BRA"},
    {"Florian Gruber", "Austria", "AUT"},
    {"Ondrej Novotny", "Czech Republic", "CZE"},
    {"Sindre Haugen", "Norway", "NOR"},
    {"Bohdan Kovalenko", "Ukraine", "UKR"},
    {"Nico Baumann", "Switzerland", "SUI"},
    {"Diego Villarreal", "Mexico", "MEX"},
    {"Khalid Al Mansoori", "UAE", "UAE"},
    {"Eetu Laaksonen", "Finland", "FIN"},
    {"Bence Farkas", "Hungary", "HUN"},
    {"Lachlan Doyle", "Australia", "AUS"},
    {"Luka Matic", "Croatia", "CRO"},
    {"Antoine Rousseau", "France", "FRA"},
    {"Andrei Popescu", "Romania", "ROU"},
}};

// The sections every race.ini opens with, written in this order and never changed.
struct FixedRaceIniSection {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string_view>> entries;
};
extern const std::vector<FixedRaceIniSection> DEFAULT_RACE_INI_SECTIONS;

// The identity stored in race.ini of `cfg_dir`, or of the configuration folder found for
// `game_folder` when no folder is given. Any field that is empty, and everything when the file
// is missing, unreadable, not UTF-8 or not a well-formed INI document, comes from
// DEFAULT_PLAYER_PROFILE.
PlayerProfile read_player_profile_from_race_ini(const std::optional<std::filesystem::path>& cfg_dir = {},
                                                const std::filesystem::path& game_folder = {});

// The skin folders of `car_id` under "content/cars/<car>/skins" of the game folder (names
// matched without regard to case), sorted by code point. Without `ac_path` the installed
// configuration's game folder is used. An id that is not one plain folder name, a missing
// folder or an unreadable one give an empty list.
std::vector<std::string> get_car_skins(std::string_view car_id,
                                       const std::optional<std::filesystem::path>& ac_path = {});

// The time of day as seconds from midnight and the sun angle the game expects for it (0 at
// 13:00, 16 degrees an hour). `time_secs` (a number or numeric text) wins over `time_str`
// ("H:M"; unreadable parts stand in as 14 and 0); a `time_secs` that is not a finite number
// is an error.
struct [[nodiscard]] RaceTimeParams {
    std::int64_t seconds = 0;
    double sun_angle = 0.0;
    std::string error;
    bool ok() const { return error.empty(); }
};
RaceTimeParams calculate_race_time_params(const ordered_json& time_str = nullptr,
                                          const ordered_json& time_secs = nullptr);

// The complete race.ini text, LF line ends and one after the last line, written atomically to
// `target_path` (its folder created first) unless that is empty. On an error nothing is
// written and there is no text.
struct [[nodiscard]] RaceIniOutcome {
    std::optional<std::string> text;
    std::string error;
    explicit operator bool() const { return text.has_value(); }
};
// `race_context`: the launch's record (an object; anything else counts as empty).
// `race_laps`: the lap ceiling of a quick race, a whole number or its text; unused for practice.
RaceIniOutcome generate_race_ini(const ordered_json& race_context, const ordered_json& race_laps,
                                 const std::filesystem::path& target_path = {});

}  // namespace quelvar::race_config
