/*
 * Builds the key=value text the overlay reads at launch, and parses, rewrites and deactivates
 * files of that form. For a launch, build_lua_settings_content checks the number arguments,
 * settles track limits and the overtake window, and joins its entries with LF;
 * write_lua_settings_content then turns that text into the bytes on disk. Reading runs from the
 * file through the line parser into a map, and a changed map goes back through
 * format_key_value_settings. Both writers share clean_settings_value, which keeps one value on one
 * line. The layout values survive a launch only if the caller reads the current file first and
 * passes its map along.
 */
#include "services/race_config/overlay_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/values.h"
#include "services/race_config/race_length.h"

namespace quelvar::race_config {

namespace {

using ordered_json = nlohmann::ordered_json;

// The overlay rewrites a few short lines; anything larger is not its file.
constexpr std::uintmax_t kMaxSettingsBytes = 4 * 1024 * 1024;

// The overlay's own layout values, carried over from the current file, with their defaults.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kLayoutDefaults = {{
    {"FONT_SIZE_TEXT", "120"},
    {"FONT_SIZE_TIMER", "100"},
    {"SOUND_ENABLED", "1"},
    {"FONT_SIZE_SESSION", "36"},
    {"TOP_BAR_WIDTH", "2560"},
    {"TOP_BAR_HEIGHT", "57"},
    {"TOP_BAR_TEXT_OFFSET_Y", "-8"},
    {"OVERLAY_SCALE", "0.000"},
    {"TOP_BAR_LEFT_BLOCK_OFFSET", "0"},
    {"TOP_BAR_RIGHT_BLOCK_OFFSET", "-110"},
}};

// Bounds for TOP_BAR_WIDTH, applied after the fraction is cut: 799.9 becomes 799 and then 800,
// while 9000 becomes 5000.
constexpr double kTopBarMin = 800;
constexpr double kTopBarMax = 5000;

// Checked for keys and not for values: the parser splits at the first "=", so later ones in a
// value do no harm, and line breaks in a value are blanked by clean_settings_value.
bool breaks_a_key(char c) { return c == '=' || c == '\r' || c == '\n'; }

// The text a value is written as: texts unchanged, null as nothing, anything else in its
// stored text form.
std::string text_of(const ordered_json& value) {
    // A text is returned as it is, untrimmed; callers that need a trimmed or lower-case form apply
    // that themselves.
    if (value.is_string()) return value.get<std::string>();
    // An absent argument therefore leaves its line in place with nothing after the "=".
    if (value.is_null()) return {};
    return values::to_text(value);
}

// A whole number in decimal: cut toward zero, any size, never "-0".
std::string whole_text(double value) { return values::fixed_decimals(std::trunc(value) + 0.0, 0); }

// One static object, so that the functions returning it by reference never hand out a dangling
// one.
const ordered_json& empty_object() {
    static const ordered_json empty = ordered_json::object();
    return empty;
}

// A column of a row in text form; a row that is not a map, a missing or a null column give "".
std::string column_text(const ordered_json& row, const char* column) {
    if (!row.is_object()) return {};
    const auto it = row.find(column);
    if (it == row.end()) return {};
    return text_of(*it);
}

// Gives a reference into `selection` or to the shared empty object, so the selection must outlive
// the result. A missing row and one that is_truthy rejects look alike to the caller, and
// column_text then yields "" for each column.
const ordered_json& given_row(const ordered_json& selection, const char* name) {
    if (!selection.is_object()) return empty_object();
    const auto it = selection.find(name);
    if (it == selection.end() || !values::is_truthy(*it)) return empty_object();
    return *it;
}

// Positions in the spline ranges use this form, so 0.25 is written as 0.2500.
std::string four_decimals(double value) { return values::fixed_decimals(value, 4); }

// The member defaults are the complete "off" state. derive_track_limits returns them untouched
// when limits do not apply, so a default changed here changes what the overlay reads in that case,
// the wheel count included.
struct TrackLimitsLines {
    bool enabled = false;
    std::string mode = "disabled";
    std::string allowed;
    std::string forbidden;
    std::string ignored;
    std::string strict;
    long long min_wheels_out = 3;
};

// Joins the items' text forms with commas and no spaces; an empty list gives "". The comma depends
// on text already being there, so an item with an empty form at the front adds none.
template <typename Items, typename Form>
std::string joined(const Items& items, Form form) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ',';
        out += form(item);
    }
    return out;
}

// Limits are off for either of two reasons: the caller's switch, or a resolver result marked
// disabled. Both return the default lines, so the mode reads "disabled" and no surface or range
// from the resolver slips into the file.
TrackLimitsLines derive_track_limits(const LuaSettingsArgs& args, const ordered_json& track_row,
                                     const std::string& track_id, const std::string& layout_id) {
    TrackLimitsLines lines;
    if (!args.track_limits_enabled) return lines;

    ResolveRequest request;
    request.track_id = track_id;
    request.layout_id = layout_id;
    request.is_custom_whitelist = args.is_custom_whitelist;
    // Trimmed and lower-cased before the resolver sees it, so " Strict" and "strict" are the same
    // request. A track row that is no map leaves the field at its own default.
    if (track_row.is_object()) request.csv_limits_mode = values::trim_lower(column_text(track_row, "limits_mode"));
    request.overrides_data = nullptr;
    request.sources = args.track_limits_sources;
    const TrackLimitsOverride result = resolve_track_limits_override(request);
    if (result.disabled) return lines;

    lines.enabled = true;
    lines.mode = result.mode;
    lines.min_wheels_out = result.min_wheels_out;
    const auto same = [](const std::string& text) { return text; };
    lines.allowed = joined(result.allowed_surfaces, same);
    lines.forbidden = joined(result.forbidden_surfaces, same);
    // A range from 0.1 to 0.25 becomes "0.1000-0.2500"; a second one follows after a comma.
    lines.ignored = joined(result.ignored_spline_ranges, [](const std::pair<double, double>& range) {
        return four_decimals(range.first) + "-" + four_decimals(range.second);
    });
    // The same form with the wheel count after a colon: 0.1 to 0.25 with 2 wheels gives
    // "0.1000-0.2500:2".
    lines.strict = joined(result.strict_spline_ranges, [](const StrictSplineRange& range) {
        return four_decimals(range.start) + "-" + four_decimals(range.end) + ":" + std::to_string(range.wheels);
    });
    return lines;
}

// Three decimals of a number argument, or the reason it is not one.
struct Decimals {
    // Meaningful only while `error` is empty; a failed conversion leaves it blank.
    std::string text;
    std::string error;
};
// `name` goes into the message so the builder can return the error unchanged. The value 1.5 gives
// "1.500".
Decimals three_decimals(const ordered_json& value, std::string_view name) {
    const auto real = values::to_real(value);
    if (!real) return {{}, std::string(name) + " is not a number: " + values::to_text(value)};
    return {values::fixed_decimals(*real, 3), {}};
}

// Unlike the other layout values, which are carried over as they stand, the width is parsed and
// bounded: "1919.7" gives 1919, "100" gives 800, and a missing key or a text that is no number
// gives 2560.
std::string top_bar_width(const SettingsMap& existing) {
    const auto it = existing.find("TOP_BAR_WIDTH");
    const auto width = values::parse_real(it != existing.end() ? std::string_view(it->second) : "2560");
    // Must come before the clamp: NaN compares false with both bounds and would pass through it,
    // and an infinity would turn into a bound instead of the default.
    if (!width || !std::isfinite(*width)) return "2560";
    return whole_text(std::clamp(std::trunc(*width), kTopBarMin, kTopBarMax));
}

}  // namespace

// Each failing number argument returns at once with its message and no text, so a result holds
// either a complete text or an error.
LuaSettingsBuild build_lua_settings_content(const LuaSettingsArgs& args) {
    // The base window goes in and may come back longer; OVERTAKE_DURATION is written from the
    // resolved figure.
    const long long overtake =
        resolve_overtake_duration(args.selection, args.overtake_duration, args.session_mode, args.balance_settings);

    // References into `args` or to the shared empty object; nothing is copied, and they hold for
    // the whole call.
    const ordered_json& track = given_row(args.selection, "track");
    const ordered_json& car = given_row(args.selection, "car");
    const ordered_json& weather = given_row(args.selection, "weather");
    // A preset that is no map counts as one without keys, which leads to AI_LEVEL 100 and
    // EXPECTED_AUTO_SHIFTER 0 further down.
    const ordered_json& preset = args.selected_preset.is_object() ? args.selected_preset : empty_object();

    // The trimmed IDs serve twice, in the track limits request and in the file. The display names
    // are written untrimmed.
    const std::string car_id = values::trim(column_text(car, "ID"));
    const std::string track_id = values::trim(column_text(track, "ID"));
    const std::string layout_id = values::trim(column_text(track, "ID_layout"));
    const std::string weather_id = values::trim(column_text(weather, "ID"));

    std::string academy_damage;
    const ordered_json& damage = args.academy_fail_on_damage_percent;
    // Null and "" both mean that no limit was given and leave the line's value empty. A 0 is a
    // given number and is written as "0.000".
    if (!damage.is_null() && !(damage.is_string() && damage.get<std::string>().empty())) {
        auto d = three_decimals(damage, "academy_fail_on_damage_percent");
        if (!d.error.empty()) return {std::nullopt, d.error};
        academy_damage = std::move(d.text);
    }
    const auto early_win_gap = three_decimals(args.early_win_gap, "early_win_gap");
    if (!early_win_gap.error.empty()) return {std::nullopt, early_win_gap.error};
    const auto max_damage = three_decimals(args.max_damage_percent, "max_damage_percent");
    if (!max_damage.error.empty()) return {std::nullopt, max_damage.error};
    // Null keeps 1.500; anything else has to convert or the build stops.
    Decimals side_damage{"1.500", {}};
    if (!args.side_damage_tolerance_mult.is_null()) {
        side_damage = three_decimals(args.side_damage_tolerance_mult, "side_damage_tolerance_mult");
        if (!side_damage.error.empty()) return {std::nullopt, side_damage.error};
    }

    const TrackLimitsLines limits = derive_track_limits(args, track, track_id, layout_id);

    // From here on an unusable number is no error: it is replaced by a fixed text in the table,
    // "0.000" for the time multiplier and "-1" for the weather type.
    const auto time_mult = values::to_finite_real(args.time_mult);
    const auto weather_type = values::to_finite_real(args.weather_type);
    // A missing key counts as 0.0, and a value that is no finite number leaves this empty; the
    // table writes "0" in both cases.
    const auto shifter_it = preset.find("AUTO_SHIFTER");
    const auto auto_shifter =
        shifter_it != preset.end() ? values::to_finite_real(*shifter_it) : std::optional<double>(0.0);
    // Copied as text without a check. The "100" stands in for a missing key only, so a stored null
    // is written as an empty value.
    const auto ai_level_it = preset.find("AI_LEVEL");

    // The current file wins over the default even when its value is empty. The ten-entry table is
    // searched only for a key the file lacks.
    const auto layout = [&](std::string_view key) {
        const auto it = args.existing_settings.find(std::string(key));
        if (it != args.existing_settings.end()) return it->second;
        for (const auto& [name, fallback] : kLayoutDefaults) {
            if (name == key) return std::string(fallback);
        }
        return std::string();
    };
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };

    // The array order is the line order in the file. The size has to follow the entries: a count
    // too small does not compile, while one too large adds a pair of empty texts that would be
    // written as a line holding just "=".
    const std::array<std::pair<std::string_view, std::string>, 48> entries = {{
        {"SESSION_ACTIVE", "1"},
        {"SESSION_KEY", args.session_key},
        {"SESSION_MODE", values::is_truthy(args.session_mode) ? text_of(args.session_mode) : "tournament"},
        {"LANGUAGE", args.locale},
        {"ACADEMY_LESSON_ID", values::is_truthy(args.academy_lesson_id) ? text_of(args.academy_lesson_id) : ""},
        {"ACADEMY_FAIL_ON_DAMAGE_PERCENT", academy_damage},
        {"RESET_SESSION_TIMER_ON_RESTART", flag(args.reset_session_timer_on_restart)},
        {"OVERLAY_SETUP_SAVED", flag(args.overlay_setup_saved)},
        {"ENABLE_WHITELIST_EDIT", flag(args.enable_whitelist_edit)},
        {"TRACK_LIMITS_ENABLED", flag(limits.enabled)},
        {"TRACK_LIMITS_MODE", limits.mode},
        {"TRACK_LIMITS_ALLOWED_SURFACES", limits.allowed},
        {"TRACK_LIMITS_FORBIDDEN_SURFACES", limits.forbidden},
        {"TRACK_LIMITS_IGNORED_SPLINE", limits.ignored},
        {"TRACK_LIMITS_STRICT_SPLINE", limits.strict},
        {"TRACK_LIMITS_MIN_WHEELS_OUT", std::to_string(limits.min_wheels_out)},
        {"AI_COURTESY_ENABLED", flag(args.ai_courtesy_enabled)},
        {"CAR_ID", car_id},
        {"TRACK_ID", track_id},
        {"TRACK_LAYOUT_ID", layout_id},
        {"WEATHER_ID", weather_id},
        {"PLAYER_NAME", args.player_name},
        {"CURRENT_STAGE", text_of(args.current_stage_value)},
        {"HIGH_STAKES_TARGET",
         values::is_truthy(args.high_stakes_target) ? values::trim_lower(text_of(args.high_stakes_target)) : ""},
        {"TRACK_NAME", column_text(track, "Name")},
        {"CAR_NAME", column_text(car, "Name")},
        {"AI_LEVEL", ai_level_it != preset.end() ? text_of(*ai_level_it) : "100"},
        {"OVERTAKE_DURATION", std::to_string(overtake)},
        {"SESSION_DURATION_MIN", text_of(args.session_duration)},
        {"EARLY_WIN_GAP", early_win_gap.text},
        {"MAX_DAMAGE_PERCENT", max_damage.text},
        {"SIDE_DAMAGE_TOLERANCE_MULT", side_damage.text},
        {"FONT_SIZE_TEXT", layout("FONT_SIZE_TEXT")},
        {"FONT_SIZE_TIMER", layout("FONT_SIZE_TIMER")},
        {"SOUND_ENABLED", layout("SOUND_ENABLED")},
        {"FONT_SIZE_SESSION", layout("FONT_SIZE_SESSION")},
        {"SCREEN_WIDTH", text_of(args.screen_width)},
        {"SCREEN_HEIGHT", text_of(args.screen_height)},
        {"TOP_BAR_WIDTH", top_bar_width(args.existing_settings)},
        {"TOP_BAR_HEIGHT", layout("TOP_BAR_HEIGHT")},
        {"TOP_BAR_TEXT_OFFSET_Y", layout("TOP_BAR_TEXT_OFFSET_Y")},
        {"OVERLAY_SCALE", layout("OVERLAY_SCALE")},
        {"TOP_BAR_LEFT_BLOCK_OFFSET", layout("TOP_BAR_LEFT_BLOCK_OFFSET")},
        {"TOP_BAR_RIGHT_BLOCK_OFFSET", layout("TOP_BAR_RIGHT_BLOCK_OFFSET")},
        {"EXPECTED_TIME_MULT", time_mult ? values::fixed_decimals(*time_mult, 3) : "0.000"},
        {"EXPECTED_WEATHER_TYPE", weather_type ? whole_text(*weather_type) : "-1"},
        {"EXPECTED_AUTO_SHIFTER", auto_shifter ? whole_text(*auto_shifter) : "0"},
        {"RACE_STARTED", "0"},
    }};

    std::string text;
    // The LF goes in front of each entry but the first, so the text ends without a line break.
    for (const auto& [key, value] : entries) {
        if (!text.empty()) text += '\n';
        text += key;
        text += '=';
        text += clean_settings_value(value);
    }
    return {std::move(text), {}};
}

// Splits at LF, cleans each piece and joins them with CR LF: "a=1\nb=2" becomes "a=1\r\nb=2". A CR
// before an LF in the input becomes a trailing space on that line.
files::WriteOutcome write_lua_settings_content(const std::filesystem::path& path, std::string_view content) {
    std::string bytes;
    // Leaves room for the added CRs; it affects capacity and not content.
    bytes.reserve(content.size() + content.size() / 16);
    std::size_t start = 0;
    while (true) {
        const auto end = content.find('\n', start);
        bytes += clean_settings_value(content.substr(start, end == std::string_view::npos ? end : end - start));
        // Tested after the append so that the last piece, which has no LF behind it, is written as
        // well. Empty content gives an empty file.
        if (end == std::string_view::npos) break;
        bytes += "\r\n";
        start = end + 1;
    }
    return files::write_file_atomic(path, bytes);
}

std::optional<KeyValueLines> parse_key_value_lines(std::string_view bytes) {
    if (!values::is_valid_utf8(bytes)) return std::nullopt;
    KeyValueLines lines;
    while (!bytes.empty()) {
        const auto end = bytes.find_first_of("\r\n");
        const std::string_view line = bytes.substr(0, end);
        std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        // Takes CR LF as one line end. In "a=1\r\nb=2" the CR is at 3, so the next line starts at
        // 5 and not at the LF.
        if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
        // Only moves the view's start; `line` still points into the same memory and stays valid
        // below.
        bytes.remove_prefix(next);
        // Guarantees that the search for "=" below succeeds, as trimming cannot remove that
        // character.
        if (line.find('=') == std::string_view::npos) continue;
        const std::string trimmed = values::trim(line);
        const auto eq = trimmed.find('=');
        // The outer blanks are gone but those around the "=" stay: " a = 1 " gives the key "a "
        // and the value " 1".
        lines.emplace_back(trimmed.substr(0, eq), trimmed.substr(eq + 1));
    }
    return lines;
}

std::optional<SettingsMap> parse_key_value_settings(std::string_view bytes) {
    auto lines = parse_key_value_lines(bytes);
    if (!lines) return std::nullopt;
    SettingsMap settings;
    // With a=1, b=2, a=3 the map ends as a=3, b=2, in that order.
    for (auto& [key, value] : *lines) settings[std::move(key)] = std::move(value);
    return settings;
}

SettingsMap read_key_value_settings(const std::filesystem::path& path) {
    const auto read = files::read_regular_file(path, kMaxSettingsBytes);
    if (!read.bytes) return {};
    auto settings = parse_key_value_settings(*read.bytes);
    // A failed read and a file without entries look the same to the caller: an empty map.
    return settings ? std::move(*settings) : SettingsMap{};
}

// Works on bytes. UTF-8 beyond the control ranges is copied unchanged, and each control character
// gives one space, so a CR LF inside a value becomes two.
std::string clean_settings_value(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte < 0x20 || byte == 0x7F) {
            out += ' ';
        } else if (byte == 0xC2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(value[i + 1]) <= 0x9F) {
            // U+0080..U+009F, NEL among them, which some readers take for a line end.
            out += ' ';
            // Steps over the second byte of the pair; left in, it would be a stray continuation
            // byte and make the text invalid UTF-8.
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

KeyValueText format_key_value_settings(const SettingsMap& settings) {
    std::string text;
    bool first = true;
    for (const auto& [key, value] : settings) {
        // One bad key refuses the whole map, so a caller never gets a text with an entry silently
        // left out.
        if (std::any_of(key.begin(), key.end(), breaks_a_key)) {
            return {std::nullopt, "the settings key " + values::quote_text(key, '"') +
                                      " holds \"=\" or a line break and cannot be written"};
        }
        if (!first) text += "\r\n";
        first = false;
        text += key;
        text += '=';
        text += clean_settings_value(value);
    }
    return {std::move(text), {}};
}

files::WriteOutcome write_key_value_settings(const std::filesystem::path& path, const SettingsMap& settings) {
    const auto formatted = format_key_value_settings(settings);
    if (!formatted.text) return {false, formatted.error};
    return files::write_file_atomic(path, *formatted.text);
}

// A missing file, an unreadable one and a missing key all read as not started.
bool read_race_started(const std::filesystem::path& path) {
    const SettingsMap settings = read_key_value_settings(path);
    const auto it = settings.find("RACE_STARTED");
    const std::string flag = values::trim_lower(it != settings.end() ? it->second : "0");
    return flag == "1" || flag == "true";
}

std::optional<SettingsMap> deactivate_lua_runtime_session(const SettingsMap& settings, std::string_view session_mode) {
    // An empty map is also what a failed read gives; returning nothing lets the caller skip the
    // write instead of making a file of these four keys alone.
    if (settings.empty()) return std::nullopt;
    // Works on a copy, so the caller's map is unchanged. Keys already there keep their place and
    // new ones go to the end.
    SettingsMap inactive = settings;
    inactive["SESSION_ACTIVE"] = "0";
    inactive["SESSION_KEY"] = "0";
    // An empty mode is treated like the default argument, so the line never ends up without a
    // value.
    inactive["SESSION_MODE"] = session_mode.empty() ? std::string("idle") : std::string(session_mode);
    inactive["RACE_STARTED"] = "0";
    return inactive;
}

WrittenFileStatus get_written_file_status(const std::filesystem::path& path) {
    // The `struct` is needed because stat names the function as well.
    struct stat info {};
    // Any failure counts as absent, not only a missing file. A link is followed to its target, and
    // a folder counts as existing.
    if (::stat(path.c_str(), &info) != 0) return {};
    return {true, static_cast<std::uintmax_t>(info.st_size)};
}

}  // namespace quelvar::race_config
