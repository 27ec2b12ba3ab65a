/*
 * Reads the settings record, brings it into normal form and writes it back. load_app_settings
 * returns the record as stored, so its values keep whatever type the file held until
 * normalize_app_settings has built a corrected copy. The defaults for slot durations come from one
 * helper, which serves both the normalisation and the later look-up by slot. No state is kept
 * between calls; every function works on the record or path it is given.
 */
#include "app/shell/app_settings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

#include "app/shell/app_log.h"
#include "config/constants.h"
#include "core/atomic_file.h"
#include "core/json_parse.h"
#include "core/log/logger.h"
#include "core/values.h"

namespace quelvar::app::settings {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kObsoletePpFilterSwitch = "use_default_ppfilter_for_default_weather";

void log_load_failure(const std::string& error) { log_event("Failed to load app settings: " + error); }

// Appends to the whole name, so "app_settings.json" becomes "app_settings.json.invalid"; an
// earlier file of that name is replaced. A failed rename is only logged, and the load goes on to
// return an empty record.
void move_aside(const fs::path& path) {
    fs::path aside = path;
    aside += ".invalid";
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        logging::logger()->warn("Could not move the unreadable settings file aside to " + aside.string() + ": " +
                                ec.message());
    } else {
        logging::logger()->warn("Moved the unreadable settings file aside to " + aside.string());
    }
}

// `absent` answers only for a missing key; a stored value, even null, is judged by its own truth.
bool truth_or(const ordered_json& record, std::string_view key, bool absent) {
    const auto it = record.find(key);
    return it == record.end() ? absent : values::is_truthy(*it);
}

// Null becomes empty text rather than the text form of null, so that callers fall through to their
// defaults.
std::string text_or_empty(const ordered_json& value) {
    if (value.is_null()) return {};
    return values::to_text(value);
}

// Walks the defaults table, not the stored record, so the result has exactly the table's slots in
// its order. A stored Time of 900 is kept, while a Track of 0 or one that is no number becomes
// 1350.
ordered_json normalized_slot_durations(const ordered_json& stored) {
    ordered_json durations = ordered_json::object();
    for (const auto& [slot, fallback] : SLOT_ANIMATION_DEFAULTS) {
        std::int64_t ms = fallback;
        if (stored.is_object()) {
            if (const auto it = stored.find(slot); it != stored.end()) {
                if (const auto value = values::to_int(*it); value && *value > 0) ms = *value;
            }
        }
        durations[std::string(slot)] = ms;
    }
    return durations;
}

}  // namespace

ordered_json load_app_settings(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // A missing file may be reported as an error too; it is let through here so that a first start
    // logs nothing.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        log_load_failure("cannot open " + path.string() + ": " + ec.message());
        return ordered_json::object();
    }
    if (!fs::exists(status)) return ordered_json::object();

    // Too large to be settings is unreadable, like a file that cannot be opened: logged, and
    // left where it is.
    const auto read = files::read_regular_file(path, APP_SETTINGS_MAX_BYTES);
    if (!read.bytes) {
        log_load_failure(read.error);
        return ordered_json::object();
    }
    // A view into `read`, which must stay alive until the parse is done.
    std::string_view text = *read.bytes;
    if (text.starts_with(values::UTF8_BOM)) text.remove_prefix(values::UTF8_BOM.size());
    // The mark taken off above may be followed by one more, as the parser has always allowed.
    values::JsonParse parsed = values::parse_json_text_reporting(text, values::Bom::Allow);
    if (!parsed.value) {
        log_load_failure(parsed.error);
        move_aside(path);
        return ordered_json::object();
    }
    if (!parsed.value->is_object()) return ordered_json::object();
    return std::move(*parsed.value);
}

// Modes outside the table are dropped. With nothing stored, the fallback "warm" and the active
// mode "pure", the result is default: "default", pure: "warm", pure_lcs: "pure". A filter stored
// for "pure" would win over "warm".
ordered_json normalize_weather_mode_ppfilters(const ordered_json& raw, std::string_view fallback_filter,
                                              std::string_view active_weather_mode) {
    const std::string fallback = values::trim(fallback_filter);
    ordered_json filters = ordered_json::object();
    for (const auto& [mode, default_filter] : WEATHER_MODE_PP_FILTER_DEFAULTS) {
        std::string chosen;
        if (raw.is_object()) {
            if (const auto it = raw.find(mode); it != raw.end()) chosen = values::trim(text_or_empty(*it));
        }
        if (chosen.empty() && !fallback.empty() && !active_weather_mode.empty() && active_weather_mode == mode) {
            chosen = fallback;
        }
        if (chosen.empty()) chosen = default_filter;
        filters[std::string(mode)] = chosen;
    }
    return filters;
}

ordered_json normalize_app_settings(const ordered_json& raw, const NormalizeInputs& inputs) {
    ordered_json out = raw.is_object() ? raw : ordered_json::object();

    const auto locale_it = out.find("locale");
    // Stored values are copied out before the record is assigned to: ordered_json keeps its
    // members in a vector, so adding a key can invalidate iterators into it.
    const ordered_json stored_locale = locale_it != out.end() ? *locale_it : ordered_json(config::DEFAULT_LOCALE);
    out["locale"] =
        inputs.normalize_locale ? inputs.normalize_locale(stored_locale) : std::string(config::DEFAULT_LOCALE);

    std::string whitelist_mode = "default";
    // With the feature off the stored mode is not even read, and "default" overwrites it.
    if (inputs.custom_whitelist_enabled) {
        const auto it = out.find("whitelist_mode");
        const std::string text = it != out.end() ? values::to_text(*it) : std::string("default");
        // Case and outer blanks are forgiven; a name not among the offered modes leaves "default".
        const std::string candidate = values::trim(values::to_lower(text));
        if (std::find(config::WHITELIST_MODES.begin(), config::WHITELIST_MODES.end(), candidate) !=
            config::WHITELIST_MODES.end()) {
            whitelist_mode = candidate;
        }
    }
    out["whitelist_mode"] = whitelist_mode;

    out["custom_whitelist_created_once"] = truth_or(out, "custom_whitelist_created_once", false);
    for (const char* key : {"custom_track_limits", "custom_ai_courtesy", "isolate_conflicting_ai_mods"}) {
        out[key] = truth_or(out, key, true);
    }

    const bool enabled = truth_or(out, "all_sounds_enabled", true);
    // The switch decides the volume only when no usable number is stored: a record with sounds off
    // and no volume gets 0.
    std::int64_t volume = enabled ? 100 : 0;
    if (const auto it = out.find("sound_volume"); it != out.end()) {
        if (const auto converted = values::to_int(*it)) volume = *converted;
    }
    volume = std::clamp<std::int64_t>(volume, 0, 100);
    out["sound_volume"] = volume;
    // Uses the clamped volume, so the order matters: a stored -5 becomes 0 and turns the switch
    // off, while a switch that is off with volume 40 stays off and keeps the 40.
    out["all_sounds_enabled"] = enabled && volume > 0;

    out["spin_sounds_enabled"] = truth_or(out, "spin_sounds_enabled", true);

    // Without a stored entry or a fallback the key is not added, so an ordinary normalisation does
    // not fill in filters nobody chose.
    if (out.contains("weather_mode_ppfilters") || !inputs.fallback_ppfilter.empty()) {
        const auto it = out.find("weather_mode_ppfilters");
        const ordered_json stored = it != out.end() ? *it : ordered_json();
        out["weather_mode_ppfilters"] =
            normalize_weather_mode_ppfilters(stored, inputs.fallback_ppfilter, inputs.active_weather_mode);
    }

    out.erase(std::string(kObsoletePpFilterSwitch));

    const auto durations_it = out.find("slot_animation_durations");
    const ordered_json stored_durations = durations_it != out.end() ? *durations_it : ordered_json();
    out["slot_animation_durations"] = normalized_slot_durations(stored_durations);
    return out;
}

// Indent and size limit are the same as in write_app_settings; change them in both places.
files::JsonFileText serialize_app_settings(const ordered_json& settings) {
    return files::json_file_text(settings, 2, APP_SETTINGS_MAX_BYTES);
}

files::WriteOutcome write_app_settings(const fs::path& path, const ordered_json& settings, files::SameBytes same) {
    return files::write_json_atomic(path, settings, 2, APP_SETTINGS_MAX_BYTES, same);
}

// Takes an incomplete record too: a known slot whose value is missing or not positive gets its
// table default, so Car gives 1500.
int slot_animation_duration(const ordered_json& settings, std::string_view slot) {
    const bool known = std::any_of(SLOT_ANIMATION_DEFAULTS.begin(), SLOT_ANIMATION_DEFAULTS.end(),
                                   [slot](const auto& entry) { return entry.first == slot; });
    if (!known) return UNKNOWN_SLOT_ANIMATION_MS;
    const auto durations = settings.find("slot_animation_durations");
    // The type check has to come before value(), which throws on anything but an object.
    if (durations == settings.end() || !durations->is_object()) {
        return normalized_slot_durations(ordered_json())[std::string(slot)].get<int>();
    }
    const auto value = values::to_int(durations->value(std::string(slot), ordered_json()));
    if (!value || *value <= 0) return normalized_slot_durations(ordered_json())[std::string(slot)].get<int>();
    // Normalised durations are 64-bit and have no upper bound, so the narrowing is capped here:
    // 3000000000 gives 2147483647 instead of wrapping.
    return static_cast<int>(std::min<std::int64_t>(*value, std::numeric_limits<int>::max()));
}

}  // namespace quelvar::app::settings
