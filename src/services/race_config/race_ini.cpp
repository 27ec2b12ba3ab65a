/*
 * Composes the game's race.ini from a race context and, when a target is given, writes it to disk.
 * generate_race_ini settles the values first: IDs and counts from the context, skins from the game
 * folder, the driver's identity from the previous race.ini, then time, date and opponent order.
 * Only after the last check that can reject an argument does it assemble the text, so a bad number
 * leaves the disk untouched. The previous file has to be read before the new one is written, since
 * both may be the same path. The opponents' order depends on the seed key alone, and the time
 * calculation and skin listing can also be called by themselves.
 */
#include "services/race_config/race_ini.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <system_error>

#include "config/config.h"
#include "core/atomic_file.h"
#include "core/ini.h"
#include "core/values.h"
#include "platform/game_fs.h"
#include "services/race_config/cfg_folder.h"
#include "services/race_config/overlay_settings.h"

namespace quelvar::race_config {

// Written in this order at the top of each generated file, whatever the context says. A section
// that depends on the race belongs in generate_race_ini instead.
const std::vector<FixedRaceIniSection> DEFAULT_RACE_INI_SECTIONS = {
    {"HEADER", {{"VERSION", "2"}, {"__CM_FEATURE_SET", "2"}}},
    {"OPTIONS", {{"USE_MPH", "0"}}},
    {"EXE", {{"WAIT_FOR_GAMES", "0"}}},
    {"BENCHMARK", {{"ACTIVE", "0"}}},
    {"DYNAMIC_TRACK", {{"SESSION_START", "100"}, {"SESSION_TRANSFER", "50"}, {"RANDOMNESS", "0"}, {"LAP_GAIN", "1"}}},
    {"GROOVE", {{"VIRTUAL_LAPS", "10"}, {"MAX_LAPS", "30"}, {"STARTING_LAPS", "0"}}},
    {"LAP_INVALIDATOR", {{"ALLOWED_TYRES_OUT", "-1"}}},
    {"REPLAY", {{"ACTIVE", "0"}}},
    {"RESTART", {{"ACTIVE", "0"}}},
    {"WIND", {{"DIRECTION_DEG", "0"}, {"SPEED_KMH_MIN", "10"}, {"SPEED_KMH_MAX", "10"}}},
};

namespace {

namespace fs = std::filesystem;

// race.ini is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxRaceIniBytes = 4 * 1024 * 1024;

// Stands in for an hour that is not made of digits: "x:30" is read as 14:30.
constexpr std::int64_t kDefaultHours = 14;
// The time at which the sun angle is 0, 13:00 in seconds.
constexpr std::int64_t kSunZeroSeconds = 13 * 3600;
// An hour is 3600 / 225 = 16 degrees, so 14:00 gives 16.00 and 12:00 gives -16.00.
constexpr double kSecondsPerDegree = 225.0;
constexpr std::int64_t kSecondsPerDay = 86400;
// Midnight UTC of 22 June 2026: a long summer day when the context names no date.
constexpr std::string_view kDefaultDate = "1782086400";

// These two apply when the context lacks the key; a null under the key is an error, not a reason
// to use them.
constexpr std::int64_t kDefaultAiLevel = 100;
constexpr std::int64_t kDefaultAiAggression = 50;

// Static, so that references to it stay valid after the call.
const ordered_json& empty_record() {
    static const ordered_json empty = ordered_json::object();
    return empty;
}

// The value under `key`, or nothing when the record is no object or lacks the key.
using values::find_member;

// Weaker than is_truthy: zero, false and empty text are given values. Use it where such a value is
// a real choice, as with a seed of 0.
bool is_given(const ordered_json* value) { return value != nullptr && !value->is_null(); }

// A nested record the context carries; anything but an object reads as an empty one.
const ordered_json& record_at(const ordered_json& context, std::string_view key) {
    const ordered_json* value = find_member(context, key);
    return value != nullptr && value->is_object() ? *value : empty_record();
}

std::string text_form(const ordered_json& value) { return values::trim(values::to_text(value)); }

// The first candidate that counts as true, in its trimmed text form; `fallback` when none does.
std::string first_true_text(std::initializer_list<const ordered_json*> candidates, std::string_view fallback) {
    // Missing keys arrive as null pointers and are passed over, so callers can list find_member
    // results without checking them. The order of the list is the order of preference.
    for (const ordered_json* candidate : candidates) {
        if (candidate != nullptr && values::is_truthy(*candidate)) return text_form(*candidate);
    }
    return std::string(fallback);
}

std::string quoted(const ordered_json& value) { return values::quote_text(values::to_text(value), '\''); }

// `error` has to be checked before `value`, which is 0 after a failure and looks like an ordinary
// count.
struct WholeNumber {
    std::int64_t value = 0;
    std::string error;
};

// A count or level the context holds: its default when the key is absent, an error when the key
// holds anything that is not a whole number (a null included).
WholeNumber whole_number_at(const ordered_json& context, std::string_view key, std::int64_t fallback) {
    const ordered_json* value = find_member(context, key);
    if (value == nullptr) return {fallback, {}};
    if (const auto number = values::to_int(*value)) return {*number, {}};
    return {0, std::string(key) + " is not a whole number: " + quoted(*value)};
}

// Stricter than a plain integer parse: a sign, a blank or an empty part gives nothing, so "-5" or
// " 30" in a clock time falls back to the caller's default.
std::optional<std::int64_t> digits_value(std::string_view part) {
    if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return values::parse_int(part);
}

// Returns at least one part, even for an empty text, which is why parts[0] can be used unchecked.
// "14:" gives "14" and "". The parts are views, so `text` has to outlive them.
std::vector<std::string_view> split_at(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    // The year is counted from March, which puts the leap day at its end; January and February
    // therefore belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too, as plain division would round toward zero: year -1
    // belongs to era -1, not 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(year - era * 400);
    // Days since 1 March. For 22 June the month index is 3, (153 * 3 + 2) / 5 is 92, and 92 + 22 -
    // 1 gives 113. The -3 wraps in unsigned arithmetic and still ends at the right index.
    const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era of 400 years has 146097 days, and 719468 days lie between 1 March of year 0 and
    // 1970-01-01. For 2026-06-22: 5 * 146097 + 9609 - 719468 = 20626 days, which times 86400 is
    // 1782086400, the default date above.
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

// Centuries are leap years only when 400 divides them: 2000 is one, 1900 is not.
bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned days_in_month(std::int64_t year, unsigned month) {
    static constexpr std::array<unsigned, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Needs a month from 1 to 12; anything else would index outside the table.
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A month or day field as the date pattern reads it: two digits in range, else one digit
// 1-9 (and, for a day, a blank before it), the first alternative that fits winning.
std::optional<unsigned> date_field(std::string_view text, std::size_t& at, unsigned max_tens, unsigned max_last,
                                   bool blank_padded) {
    // Gives -1 past the end or for a character that is no digit, so the comparisons below need no
    // bounds checks of their own.
    auto digit = [&](std::size_t i) -> int { return i < text.size() && is_digit(text[i]) ? text[i] - '0' : -1; };
    const int first = digit(at);
    const int second = digit(at + 1);
    // Two digits whose tens lie below the maximum, such as days 10 to 29. For months max_tens is
    // 1, so nothing matches here and "10" to "12" are left to the next case.
    if (first >= 1 && static_cast<unsigned>(first) < max_tens && second >= 0) {
        at += 2;
        return static_cast<unsigned>(first * 10 + second);
    }
    // The highest tens digit allows only some last digits: 30 and 31 for days, 10 to 12 for
    // months.
    if (first >= 0 && static_cast<unsigned>(first) == max_tens && second >= 0 &&
        static_cast<unsigned>(second) <= max_last) {
        at += 2;
        return static_cast<unsigned>(first * 10 + second);
    }
    // A leading zero: "06" is 6. "00" fits no case at all and ends as nothing.
    if (first == 0 && second >= 1) {
        at += 2;
        return static_cast<unsigned>(second);
    }
    // Takes one digit and leaves the rest to the caller. Month "13" is read as 1 with "3" left
    // over, which parse_date refuses because it expects a dash there.
    if (first >= 1) {
        at += 1;
        return static_cast<unsigned>(first);
    }
    if (blank_padded && at < text.size() && text[at] == ' ' && digit(at + 1) >= 1) {
        const int day = digit(at + 1);
        at += 2;
        return static_cast<unsigned>(day);
    }
    return std::nullopt;
}

// "YYYY-MM-DD" (month and day may drop their leading zero) as seconds since 1970 at midnight
// UTC; nothing for a text that is not exactly such a date or names a day that does not exist.
std::optional<std::int64_t> parse_date(std::string_view text) {
    // "2026-6-5" is the shortest form, with 8 characters; the check also makes the fixed indexes 0
    // to 4 valid.
    if (text.size() < 8) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!is_digit(text[i])) return std::nullopt;
    }
    const std::int64_t year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    std::size_t at = 4;
    if (text[at++] != '-') return std::nullopt;
    // Months: "10" to "12", "01" to "09", or one digit.
    const auto month = date_field(text, at, 1, 2, false);
    // The position is tested before the character is read, as a text may end right after the
    // month.
    if (!month || at >= text.size() || text[at++] != '-') return std::nullopt;
    // Days: "30", "31", "10" to "29", "01" to "09", one digit, or a blank and one digit.
    const auto day = date_field(text, at, 3, 1, true);
    // Leftover characters refuse the date: day "32" is read as 3 and leaves the "2".
    if (!day || at != text.size()) return std::nullopt;
    // The month is checked before days_in_month uses it as an index, so the order matters.
    // "2026-02-30" fails at the last test.
    if (year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > days_in_month(year, *month)) return std::nullopt;
    return days_from_civil(year, *month, *day) * kSecondsPerDay;
}

// Prefers a true timestamp, then "__CM_DATE", then the written date converted here, and last the
// default. The first two are copied as text without conversion.
std::string date_value(const ordered_json& context) {
    const ordered_json* timestamp = find_member(context, "date_timestamp");
    const ordered_json* chosen =
        timestamp != nullptr && values::is_truthy(*timestamp) ? timestamp : find_member(context, "__CM_DATE");
    // Being given is enough here, so a "__CM_DATE" of 0 is written as it stands and the written
    // date is not looked at.
    if (is_given(chosen)) return text_form(*chosen);
    const ordered_json* date = find_member(context, "date");
    if (date == nullptr || !values::is_truthy(*date)) return std::string(kDefaultDate);
    // "2026-06-22" becomes 1782086400; a text that is no such date falls through to the default
    // instead of failing the launch.
    if (const auto seconds = parse_date(text_form(*date))) return std::to_string(*seconds);
    return std::string(kDefaultDate);
}

// What orders the opponents: a tournament stage, an academy lesson or an explicit seed. Zero
// and empty text are keys too; only a missing or null value is none.
std::optional<std::string> seed_key(const ordered_json& context) {
    const ordered_json* tournament_seed = find_member(context, "tournament_seed");
    const ordered_json* stage = find_member(context, "stage_index");
    // "stage" stands in only for an absent "stage_index". A null "stage_index" does not lead to
    // it, and the pair then counts as incomplete.
    if (stage == nullptr) stage = find_member(context, "stage");
    if (is_given(tournament_seed) && is_given(stage)) {
        // Both parts enter the key, so each stage of a tournament has its own order: seed 7 and
        // stage 2 give "7_2".
        return values::to_text(*tournament_seed) + "_" + values::to_text(*stage);
    }
    if (const ordered_json* lesson = find_member(context, "lesson_id"); is_given(lesson)) {
        // The prefix keeps lesson 3 apart from an explicit seed of 3, which would otherwise order
        // the field alike.
        return "academy_" + values::to_text(*lesson);
    }
    if (const ordered_json* seed = find_member(context, "seed"); is_given(seed)) return values::to_text(*seed);
    return std::nullopt;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    // The length comes first: for a shorter text the subtraction would wrap around.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Any one of four signs is enough, checked in turn; a sign that is missing or names something else
// does not rule practice out.
bool is_practice_session(const ordered_json& context) {
    if (const ordered_json* flag = find_member(context, "is_practice"); flag != nullptr && values::is_truthy(*flag)) {
        return true;
    }
    // Compared exactly and only for texts, unlike the two checks below, which ignore case.
    if (const ordered_json* mode = find_member(context, "session_mode");
        mode != nullptr && mode->is_string() && mode->get_ref<const std::string&>() == "check_overlay") {
        return true;
    }
    if (const ordered_json* cm_mode = find_member(context, "cm_mode");
        cm_mode != nullptr && values::is_truthy(*cm_mode)) {
        if (ends_with(values::to_lower(values::to_text(*cm_mode)), "practice.xaml")) return true;
    }
    if (const ordered_json* type = find_member(context, "session_type"); type != nullptr && values::is_truthy(*type)) {
        if (values::to_lower(values::to_text(*type)) == "practice") return true;
    }
    return false;
}

std::optional<fs::path> path_at(const ordered_json& context, std::string_view key) {
    const ordered_json* value = find_member(context, key);
    // A missing and an empty path are the same to callers, which then use their own fallback
    // folder.
    if (value == nullptr || !values::is_truthy(*value)) return std::nullopt;
    return fs::path(values::to_text(*value));
}

// Nothing means that the file cannot be used, and the caller then takes the default profile as a
// whole. A file that parses but lacks a key gets the default for that field alone.
std::optional<PlayerProfile> read_stored_profile(const fs::path& race_ini) {
    if (!platform::is_regular_file(race_ini)) return std::nullopt;
    const auto read = files::read_regular_file(race_ini, kMaxRaceIniBytes);
    if (!read.bytes || !values::is_valid_utf8(*read.bytes)) return std::nullopt;
    // Keys as written and duplicates refused: a file this strict reading cannot take carries no
    // identity worth keeping (a byte-order mark included, which the parser refuses).
    const ini::Dialect dialect{.inline_comments = true, .lower_case_keys = false, .strict = true};
    const auto parsed = ini::parse_document(*read.bytes, dialect);
    if (!parsed.document) return std::nullopt;
    const ini::Section* car = parsed.document->find("CAR_0");
    if (car == nullptr) return std::nullopt;

    // Three outcomes: the fallback for a missing or blank key, the first line of the expanded
    // value, or nothing when the expansion fails.
    auto field = [&](std::string_view key, const std::string& fallback) -> std::optional<std::string> {
        const std::string* raw = car->find(key);
        if (raw == nullptr) return fallback;
        const auto value = ini::interpolate(*car, *raw, dialect);
        if (!value.value) return std::nullopt;
        // A value continued on indented lines comes joined by line breaks; only its first line
        // is the name, the rest would be lines of their own in the next file.
        const std::string_view first_line =
            std::string_view(*value.value).substr(0, value.value->find_first_of("\r\n"));
        std::string trimmed = values::trim(first_line);
        return trimmed.empty() ? fallback : trimmed;
    };
    auto name = field("DRIVER_NAME", DEFAULT_PLAYER_PROFILE.driver_name);
    auto nationality = field("NATIONALITY", DEFAULT_PLAYER_PROFILE.nationality);
    auto code = field("NATION_CODE", DEFAULT_PLAYER_PROFILE.nation_code);
    // One value that cannot be expanded discards all three, so the profile does not mix the file's
    // fields with a failed one.
    if (!name || !nationality || !code) return std::nullopt;
    return PlayerProfile{std::move(*name), std::move(*nationality), std::move(*code)};
}

fs::path configured_game_folder() {
    // The configuration may not be set up yet; the empty path tells callers that no game folder is
    // known.
    if (!config::is_installed()) return {};
    return config::current().AC_PATH;
}

// Keys are the file's own; values come from lists, settings and the previous file, so a line
// break or other control character in one becomes a blank rather than a line of its own.
void add_line(std::string& text, std::string_view key, std::string_view value = {}) {
    // Only the value is cleaned. Fixed lines such as "DRIFT_MODE=0" come whole as the key, and an
    // empty key gives the blank line between sections.
    text.append(key);
    text.append(clean_settings_value(value));
    text.push_back('\n');
}

}  // namespace

PlayerProfile read_player_profile_from_race_ini(const std::optional<fs::path>& cfg_dir, const fs::path& game_folder) {
    std::optional<fs::path> folder;
    // A folder named by the caller is final: if its race.ini is missing, the default profile
    // results and no search for another folder is made.
    if (cfg_dir && !cfg_dir->empty()) {
        folder = *cfg_dir;
    } else {
        folder = find_assetto_corsa_cfg_dir({}, game_folder);
    }
    if (!folder || folder->empty()) return DEFAULT_PLAYER_PROFILE;
    return read_stored_profile(*folder / "race.ini").value_or(DEFAULT_PLAYER_PROFILE);
}

std::vector<std::string> get_car_skins(std::string_view car_id, const std::optional<fs::path>& ac_path) {
    const std::string car = values::trim(car_id);
    // A car id reaches a path: one that could climb out of the cars folder lists nothing.
    if (!platform::is_plain_component(car)) return {};
    // An explicit path goes first and the configured folder second; with neither there is nowhere
    // to look and the list is empty.
    const fs::path game_folder = ac_path && !ac_path->empty() ? *ac_path : configured_game_folder();
    if (game_folder.empty()) return {};
    const auto skins = platform::resolve_path(game_folder, {"content", "cars", car, "skins"});
    if (!skins || !platform::is_directory(*skins)) return {};

    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(*skins, error);
    if (error) return {};
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) return {};
        // A separate error code, so an entry whose kind cannot be read is left out without
        // touching the state of the listing.
        std::error_code kind_error;
        if (it->is_directory(kind_error)) names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified. Sorting makes the first skin, which the player may fall back
    // on, and the opponents' skins the same on each run.
    std::sort(names.begin(), names.end());
    return names;
}

// Seconds win over the clock text when they are not null. "9:30" gives 34200 seconds and (34200 -
// 46800) / 225 = -56 degrees.
RaceTimeParams calculate_race_time_params(const ordered_json& time_str, const ordered_json& time_secs) {
    RaceTimeParams result;
    if (!time_secs.is_null()) {
        const auto seconds = values::to_real(time_secs);
        // Infinity and NaN convert to a real but have no whole-second form, so they are refused
        // along with texts that are no number.
        if (!seconds || !std::isfinite(*seconds)) {
            result.error = "time_secs is not a finite number: " + quoted(time_secs);
            return result;
        }
        result.seconds = values::to_int(ordered_json(*seconds)).value_or(0);
    } else {
        const std::string text = values::is_truthy(time_str) ? values::trim(values::to_text(time_str)) : "14:00";
        const auto parts = split_at(text, ':');
        const std::int64_t hours = digits_value(parts[0]).value_or(kDefaultHours);
        // A missing or unreadable minute part counts as 0, and parts after the second are ignored:
        // "14:30:59" is 14:30.
        const std::int64_t minutes = parts.size() > 1 ? digits_value(parts[1]).value_or(0) : 0;
        // Absurd digit strings are clamped rather than wrapped; the game clamps the time itself.
        const double total = static_cast<double>(hours) * 3600.0 + static_cast<double>(minutes) * 60.0;
        result.seconds = values::to_int(ordered_json(total)).value_or(0);
    }
    result.sun_angle = (static_cast<double>(result.seconds) - static_cast<double>(kSunZeroSeconds)) / kSecondsPerDegree;
    return result;
}

RaceIniOutcome generate_race_ini(const ordered_json& race_context, const ordered_json& race_laps,
                                 const fs::path& target_path) {
    // A context that is no record is treated as an empty one, so the file is then made from the
    // defaults.
    const ordered_json& context = race_context.is_object() ? race_context : empty_record();
    const ordered_json& car_row = record_at(context, "car");
    const ordered_json& track_row = record_at(context, "track");
    const ordered_json& mode_data = record_at(context, "cm_mode_data");

    // A key directly in the context goes before the matching column of its row, here and for the
    // track and layout.
    const std::string car_model = first_true_text({find_member(context, "car_id"), find_member(car_row, "ID")}, "");
    const std::string track = first_true_text({find_member(context, "track_id"), find_member(track_row, "ID")}, "");
    const std::string layout = first_true_text(
        {find_member(context, "track_layout"), find_member(context, "layout_id"), find_member(track_row, "ID_layout")},
        "");

    const WholeNumber opponents = whole_number_at(context, "opponent_count", 0);
    if (!opponents.error.empty()) return {std::nullopt, opponents.error};
    // A negative count is taken as no opponents, which keeps the car total at 1 or more.
    const std::int64_t opponent_count = std::max<std::int64_t>(opponents.value, 0);
    const std::int64_t total_cars = opponent_count + 1;
    const WholeNumber ai_level = whole_number_at(context, "ai_level", kDefaultAiLevel);
    if (!ai_level.error.empty()) return {std::nullopt, ai_level.error};
    const WholeNumber ai_aggression = whole_number_at(context, "ai_aggression", kDefaultAiAggression);
    if (!ai_aggression.error.empty()) return {std::nullopt, ai_aggression.error};

    const auto ac_path = path_at(context, "ac_path");
    const std::vector<std::string> skins = get_car_skins(car_model, ac_path);
    const std::string requested_skin = first_true_text({find_member(context, "skin")}, "");
    // The requested skin is used when the folder has it or when there is no list to check it
    // against. With skins "a" and "b", a request for "c" gives "a"; without request or list it
    // stays empty.
    std::string player_skin;
    if (!requested_skin.empty() &&
        (skins.empty() || std::find(skins.begin(), skins.end(), requested_skin) != skins.end())) {
        player_skin = requested_skin;
    } else if (!skins.empty()) {
        player_skin = skins.front();
    }
    std::vector<std::string> opponent_skins;
    // With a choice of skins the opponents leave out the player's one, so that the player's car
    // stands out.
    if (skins.size() >= 2) {
        std::copy_if(skins.begin(), skins.end(), std::back_inserter(opponent_skins),
                     [&](const std::string& skin) { return skin != player_skin; });
        // The list must not be empty, because the opponent loop takes a remainder by its size.
        if (opponent_skins.empty()) opponent_skins = skins;
    } else if (skins.size() == 1) {
        opponent_skins = skins;
    } else {
        // One empty name serves the same end: each opponent gets a "SKIN=" line without a value,
        // and no division by zero occurs.
        opponent_skins.emplace_back();
    }

    // Has to happen before the write at the end, which may replace the very file this identity
    // comes from.
    const PlayerProfile stored =
        read_player_profile_from_race_ini(path_at(context, "cfg_dir"), ac_path.value_or(fs::path{}));
    // The context's value goes first, then the stored one, then the default. The second trim and
    // the test for empty catch a value that counts as true yet consists of blanks.
    auto identity = [&](std::string_view key, const std::string& stored_value, const std::string& fallback) {
        std::string value = first_true_text({find_member(context, key)}, stored_value);
        value = values::trim(value);
        return value.empty() ? fallback : value;
    };
    const std::string player_name = identity("player_name", stored.driver_name, DEFAULT_PLAYER_PROFILE.driver_name);
    const std::string player_nationality =
        identity("player_nationality", stored.nationality, DEFAULT_PLAYER_PROFILE.nationality);
    const std::string player_nation_code =
        identity("player_nation_code", stored.nation_code, DEFAULT_PLAYER_PROFILE.nation_code);

    const ordered_json* time_str = find_member(context, "time_str");
    const ordered_json* time_secs = find_member(context, "time_secs");
    // An absent key is passed as null, which calculate_race_time_params reads as not given;
    // without either key the race starts at 14:00.
    const auto time = calculate_race_time_params(time_str != nullptr ? *time_str : ordered_json(),
                                                 time_secs != nullptr ? *time_secs : ordered_json());
    if (!time.ok()) return {std::nullopt, time.error};
    // A given angle replaces the computed one in SUN_ANGLE only; TIME still comes from the start
    // time.
    const ordered_json* sun_angle_given = find_member(context, "sun_angle");
    const std::string sun_angle =
        is_given(sun_angle_given) ? text_form(*sun_angle_given) : values::fixed_decimals(time.sun_angle, 2);

    const std::string weather_name =
        first_true_text({find_member(context, "race_weather_name"), find_member(context, "weather_name")}, "3_clear");
    const std::string weather_type =
        first_true_text({find_member(context, "weather_type"), find_member(context, "__CM_WEATHER_TYPE")}, "16");
    const std::string weather_controller = first_true_text(
        {find_member(context, "weather_controller"), find_member(context, "__CM_WEATHER_CONTROLLER")}, "base");
    const std::string time_mult = first_true_text({find_member(context, "time_mult")}, "1.0");
    const std::string cloud_speed = first_true_text({find_member(context, "cloud_speed")}, "0.200");
    const std::string date = date_value(context);
    const std::string ambient = first_true_text({find_member(context, "ambient_temperature")}, "25");
    const std::string road = first_true_text({find_member(context, "road_temperature")}, "30");

    // Indexes are shuffled and not the pool, which is shared and stays in its own order. Without a
    // seed key the opponents appear in pool order.
    std::vector<std::size_t> order(OPPONENT_DRIVER_POOL.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (const auto key = seed_key(context)) {
        // A generator of its own, so the same key orders the field the same way on every machine.
        values::Mt19937::from_text_key(*key).shuffle(order);
    }

    const bool practice = is_practice_session(context);
    // Practice keeps 0 laps and does not look at `race_laps`, so an unusable lap count is an error
    // only for a race.
    std::int64_t laps = 0;
    std::string spawn_set = "START";
    if (practice) {
        spawn_set =
            first_true_text({find_member(context, "spawn_set"), find_member(mode_data, "StartType")}, "HOTLAP_START");
    } else {
        const auto converted = values::to_int(race_laps);
        if (!converted) return {std::nullopt, "race_laps is not a whole number: " + quoted(race_laps)};
        laps = *converted;
    }
    const std::string laps_text = std::to_string(laps);

    // All arguments have been accepted by now; the remaining failures concern the target file.
    std::string text;
    for (const auto& section : DEFAULT_RACE_INI_SECTIONS) {
        add_line(text, "[" + std::string(section.name) + "]");
        for (const auto& [key, value] : section.entries) add_line(text, std::string(key) + "=", value);
        add_line(text, "");
    }
    add_line(text, "[WEATHER]");
    add_line(text, "NAME=", weather_name);
    add_line(text, "");
    add_line(text, "[LIGHTING]");
    add_line(text, "SUN_ANGLE=", sun_angle);
    add_line(text, "TIME_MULT=", time_mult);
    add_line(text, "CLOUD_SPEED=", cloud_speed);
    add_line(text, "__CM_DATE=", date);
    add_line(text, "__CM_WEATHER_TYPE=", weather_type);
    add_line(text, "__CM_WEATHER_CONTROLLER=", weather_controller);
    add_line(text, "");
    add_line(text, "[TEMPERATURE]");
    add_line(text, "AMBIENT=", ambient);
    add_line(text, "ROAD=", road);
    add_line(text, "");
    add_line(text, "[RACE]");
    add_line(text, "TRACK=", track);
    add_line(text, "CONFIG_TRACK=", layout);
    // Counts the player as well: 9 opponents give CARS=10, and the player's STARTING_POSITION is
    // 10 too.
    add_line(text, "CARS=", std::to_string(total_cars));
    add_line(text, "MODEL=", car_model);
    add_line(text, "SKIN=", player_skin);
    add_line(text, "AI_LEVEL=", std::to_string(ai_level.value));
    add_line(text, "DRIFT_MODE=0");
    add_line(text, "FIXED_SETUP=0");
    add_line(text, "PENALTIES=0");
    add_line(text, "JUMP_START_PENALTY=0");
    // One lap text fills LAPS and RACE_LAPS here and LAPS in the session section, so the three
    // cannot disagree.
    add_line(text, "LAPS=", laps_text);
    add_line(text, "RACE_LAPS=", laps_text);
    add_line(text, "SESSION_0=", practice ? "PRACTICE" : "RACE");
    add_line(text, "TIME=", std::to_string(time.seconds));
    add_line(text, "");
    add_line(text, "[SESSION_0]");
    add_line(text, "NAME=", practice ? "Practice" : "Quick Race");
    add_line(text, "TYPE=", practice ? "1" : "3");
    add_line(text, "DURATION_MINUTES=0");
    add_line(text, "SPAWN_SET=", spawn_set);
    // The player always starts from the back of the grid.
    add_line(text, "STARTING_POSITION=", std::to_string(total_cars));
    add_line(text, "LAPS=", laps_text);
    add_line(text, "");
    add_line(text, "[CAR_0]");
    add_line(text, "SETUP=");
    add_line(text, "SKIN=", player_skin);
    add_line(text, "MODEL=-");
    add_line(text, "MODEL_CONFIG=");
    add_line(text, "BALLAST=0");
    add_line(text, "RESTRICTOR=0");
    add_line(text, "DRIVER_NAME=", player_name);
    add_line(text, "NATIONALITY=", player_nationality);
    add_line(text, "NATION_CODE=", player_nation_code);

    const std::string ai_level_text = std::to_string(ai_level.value);
    const std::string ai_aggression_text = std::to_string(ai_aggression.value);
    // Starts at 1 because CAR_0 is the player, so the highest section number is one below CARS.
    for (std::int64_t i = 1; i <= opponent_count; ++i) {
        // Zero-based and unsigned, to be used with the container sizes below.
        const auto slot = static_cast<std::uint64_t>(i - 1);
        // The remainder wraps around the pool, which must not be empty once there are opponents.
        // With 20 drivers, for example, slot 20 takes the first one again.
        const OpponentDriver& driver = OPPONENT_DRIVER_POOL[order[slot % order.size()]];
        // 1 for the first pass through the pool and 2 for the next: with 20 drivers, slot 20 gives
        // 20 / 20 + 1 = 2, so a name gets " 2" added.
        const std::uint64_t cycle = slot / order.size() + 1;
        std::string name(driver.name);
        // A field larger than the pool reuses it; the number keeps the names apart.
        if (cycle > 1) name += " " + std::to_string(cycle);
        add_line(text, "");
        add_line(text, "[CAR_" + std::to_string(i) + "]");
        add_line(text, "MODEL=", car_model);
        // Skins repeat at their own pace: with 3 skins, CAR_4 has slot 3 and takes the first
        // again.
        add_line(text, "SKIN=", opponent_skins[slot % opponent_skins.size()]);
        add_line(text, "AI_LEVEL=", ai_level_text);
        add_line(text, "AI_AGGRESSION=", ai_aggression_text);
        add_line(text, "SETUP=");
        add_line(text, "BALLAST=0");
        add_line(text, "RESTRICTOR=0");
        add_line(text, "MODEL_CONFIG=");
        add_line(text, "DRIVER_NAME=", name);
        add_line(text, "NATIONALITY=", driver.nationality);
        add_line(text, "NATION_CODE=", driver.nation_code);
    }

    // An empty target means the caller wants the text alone, and nothing is written.
    if (!target_path.empty()) {
        std::error_code error;
        // Made absolute so that a bare "race.ini" has a parent folder; its relative parent would
        // be empty and could not be created.
        const fs::path target = fs::absolute(target_path, error);
        if (error) return {std::nullopt, "cannot resolve '" + target_path.string() + "': " + error.message()};
        // Folders that exist already are no error, so this can run before each write.
        fs::create_directories(target.parent_path(), error);
        if (error) {
            return {std::nullopt, "cannot create folder '" + target.parent_path().string() + "': " + error.message()};
        }
        // The text is passed on but not moved, as it is returned to the caller after the write
        // too.
        if (auto written = files::write_file_atomic(target, text); !written) return {std::nullopt, written.error};
    }
    return {std::move(text), {}};
}

}  // namespace quelvar::race_config
