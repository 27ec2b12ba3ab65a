#pragma once
// What an academy lesson's race needs installed: the car, track layout and weather its race
// configuration names, and for every slot it leaves to chance at least one installed stock item
// that suits the lesson's weather, time of day and field size. Lessons are always judged
// against the shipped content list, whatever list the player races on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/content/issues.h"
#include "services/content/pool.h"
#include "services/content/stock.h"
#include "services/selection/weather_classes.h"

namespace quelvar::academy {

using content::ContentIssueRecord;
using content::ordered_json;
using content::WhitelistRow;
using selection::WeatherFlags;

// What the lesson rules read of the program: the shipped list, the weather mode, the game folder
// and the tables and classifiers the race selection shares.
struct LessonContentInputs {
    const ordered_json* default_pool = nullptr;  // {"car": [...], "track": [...], "weather": [...]}
    std::string weather_mode;
    std::filesystem::path ac_path;
    std::int64_t opponent_count = 0;  // the player's own field size, where a lesson names none
    content::DlcLabels dlc_labels;
    const ordered_json* content_rules = nullptr;
    const ordered_json* virtual_base_weather = nullptr;
    selection::ClassifyWeatherFunc classify_weather;
    std::function<std::string(const WhitelistRow&)> resolve_weather_type;
};

// A car or track id that asks for a random stock item: empty, or "random" in any letter case.
bool is_random_slot(std::string_view id);

// The race configuration of a lesson's start action; null when either is missing.
const ordered_json& lesson_race_config(const ordered_json& lesson);

// The opponents (the lesson's, else the player's own count when missing or 0) plus the player,
// at least 1. Throws std::invalid_argument for an opponent count that is no whole number.
std::int64_t resolve_academy_required_pitboxes(const ordered_json& race_config, std::int64_t opponent_count);

// Installed stock cars of the shipped list (not excluded, named, folder present) that accept the
// night and the weather, in list order.
std::vector<WhitelistRow> get_academy_kunos_car_pool(const LessonContentInputs& in, bool is_night,
                                                     const WeatherFlags& weather_flags);
// Installed stock layouts of the shipped list that accept the weather and night of the flags and
// hold the pit boxes (the player's field when not given); narrowed to one layout id ("random"
// ignoring case: any) or to one track id when given.
std::vector<WhitelistRow> get_academy_kunos_track_pool(const LessonContentInputs& in, const WeatherFlags& weather_flags,
                                                       std::optional<std::int64_t> required_pitboxes = std::nullopt,
                                                       std::optional<std::string> layout_id = std::nullopt,
                                                       std::optional<std::string> track_id = std::nullopt);
// A copy of the first weather row of the mode that the rows known so far accept and whose type is
// exactly `weather_type` (trimmed); nothing for an empty type or no such row.
std::optional<WhitelistRow> select_academy_weather_row(const LessonContentInputs& in, std::string_view weather_type,
                                                       const WhitelistRow* track_row, const WhitelistRow* car_row);

// What a lesson's race configuration asks for, slot by slot, in the weather mode.
struct LessonRaceSlots {
    std::string car;
    std::string track;
    std::string layout;
    bool random_car = false;
    bool random_track = false;
    // "random" in any letter case, or an empty layout of a random track.
    bool random_layout = false;
    std::string weather_id;    // lesson_weather_id
    std::string weather_type;  // lesson_weather_type
    std::string time_of_day;   // "HH:MM", "12:00" when absent or unreadable
};
LessonRaceSlots read_lesson_race_slots(const ordered_json& race_config, std::string_view weather_mode);

// The weather id a lesson asks for in the mode: weather_by_mode at the mode, then at its lookup
// mode ("pure" for "pure_lcs"), then "weather_<mode>", "weather_<lookup mode>" and "weather".
std::string lesson_weather_id(const ordered_json& race_config, std::string_view weather_mode);
// "weather_type", else "Weather_Type", trimmed text.
std::string lesson_weather_type(const ordered_json& race_config);

// Everything the lesson needs that is missing, merged and ordered for display; empty for a
// lesson without a race configuration.
std::vector<ContentIssueRecord> get_academy_lesson_content_issues(const LessonContentInputs& in,
                                                                  const ordered_json& lesson);

// The log line of a lesson whose content scan found something missing.
std::string lesson_content_scan_log_line(const ordered_json& lesson, std::string_view trigger, std::size_t issues);

}  // namespace quelvar::academy
