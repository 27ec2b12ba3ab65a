/*
 * Turns the JSON tables and reference digests baked into the build into values that are worked out
 * once per process. A table goes from its generated text through the kind check into a memo of its
 * own, and callers share a pointer into that memo; the integrity getters keep one memo each and
 * hand out copies. The Config members at the end put the packaged-build test in front of the
 * tables, and load_content_rules goes from the compiled table to the shipped file to the built-in
 * rules.
 */
#include "config/compiled_data.h"

#include <array>
#include <mutex>
#include <system_error>

#include "config/compiled_data_source.h"
#include "config/config.h"
#include "core/values.h"

namespace quelvar::config {
namespace {

// Must match the number of CompiledTable enumerators, because the enumerator's value is used
// directly as the index into the memo array.
constexpr std::size_t kTableCount = 5;

std::size_t index_of(CompiledTable table) { return static_cast<std::size_t>(table); }

// An empty value after the call has run means the table was refused, so a refusal is remembered
// just like a success and the text is not parsed again.
struct TableMemo {
    std::once_flag once;
    std::optional<ordered_json> value;
};

// The array is built on first use, so even a call made during another file's static initialisation
// finds it ready. It never moves, which keeps the pointers given out by compiled_table valid.
std::array<TableMemo, kTableCount>& memos() {
    static std::array<TableMemo, kTableCount> instance;
    return instance;
}

template <typename T>
struct Memo {
    // Each getter below declares its own static Memo, so getters with the same T still have
    // separate flags and values.
    std::once_flag once;
    T value{};
};

// The built-in rules differ from the shipped table in two places: the night starts at 19:00
// and the autumn-dry types are 21 and 23.
constexpr const char* kDefaultContentRules = R"json({
  "time_rules": {"night_time": {"start": "19:00", "end": "06:00"}},
  "season_date_rules": {
    "snow": {"date": "2026-02-09", "night_chance": 0.2, "ambient_temperature": 0, "road_temperature": 0, "dawn_time": "08:50", "dusk_time": "16:10"},
    "summer_rain": {"date": "2026-06-22", "night_chance": 0.2, "ambient_temperature": 20, "road_temperature": 22, "dawn_time": "05:20", "dusk_time": "20:00"},
    "autumn_rain": {"date": "2026-10-20", "night_chance": 0.3, "ambient_temperature": 15, "road_temperature": 18, "dawn_time": "08:50", "dusk_time": "16:10"},
    "default": {"date": "2026-06-22", "night_chance": 0.5, "ambient_temperature": 25, "road_temperature": 30, "dawn_time": "05:20", "dusk_time": "20:20"}
  },
  "weather_groups": {
    "snow_weather_types": ["9", "10", "11", "12", "13", "14"],
    "snow_weather_types_chance": 10,
    "summer_rain_weather_types": ["0", "1", "2", "7", "8", "27", "28", "32"],
    "summer_rain_weather_types_chance": 25,
    "autumn_rain_weather_types": ["3", "4", "5", "6", "26"],
    "autumn_rain_weather_types_chance": 15,
    "autumn_dry_weather_types": ["21", "23"]
  },
  "kunos_weather_types": {"1_heavy_fog": "20", "2_light_fog": "21", "3_clear": "15", "4_mid_clear": "16", "5_light_clouds": "17", "6_mid_clouds": "18", "7_heavy_clouds": "19"},
  "virtual_base_weather": {
    "base_light_thunderstorm": {"Name": "Light Thunderstorm", "Weather_Type": "0", "Race_Weather_Name": "5_light_clouds"},
    "base_thunderstorm": {"Name": "Thunderstorm", "Weather_Type": "1", "Race_Weather_Name": "6_mid_clouds"},
    "base_heavy_thunderstorm": {"Name": "Heavy Thunderstorm", "Weather_Type": "2", "Race_Weather_Name": "7_heavy_clouds"},
    "base_light_drizzle": {"Name": "Light Drizzle", "Weather_Type": "3", "Race_Weather_Name": "4_mid_clear"},
    "base_drizzle": {"Name": "Drizzle", "Weather_Type": "4", "Race_Weather_Name": "5_light_clouds"},
    "base_heavy_drizzle": {"Name": "Heavy Drizzle", "Weather_Type": "5", "Race_Weather_Name": "6_mid_clouds"},
    "base_light_rain": {"Name": "Light Rain", "Weather_Type": "6", "Race_Weather_Name": "5_light_clouds"},
    "base_rain": {"Name": "Rain", "Weather_Type": "7", "Race_Weather_Name": "6_mid_clouds"},
    "base_heavy_rain": {"Name": "Heavy Rain", "Weather_Type": "8", "Race_Weather_Name": "7_heavy_clouds"},
    "base_light_snow": {"Name": "Light Snow", "Weather_Type": "9", "Race_Weather_Name": "4_mid_clear"},
    "base_snow": {"Name": "Snow", "Weather_Type": "10", "Race_Weather_Name": "6_mid_clouds"},
    "base_heavy_snow": {"Name": "Heavy Snow", "Weather_Type": "11", "Race_Weather_Name": "7_heavy_clouds"},
    "base_light_sleet": {"Name": "Light Sleet", "Weather_Type": "12", "Race_Weather_Name": "5_light_clouds"},
    "base_sleet": {"Name": "Sleet", "Weather_Type": "13", "Race_Weather_Name": "6_mid_clouds"},
    "base_heavy_sleet": {"Name": "Heavy Sleet", "Weather_Type": "14", "Race_Weather_Name": "7_heavy_clouds"},
    "base_smoke": {"Name": "Smoke", "Weather_Type": "22", "Race_Weather_Name": "1_heavy_fog"},
    "base_haze": {"Name": "Haze", "Weather_Type": "23", "Race_Weather_Name": "2_light_fog"},
    "base_sand": {"Name": "Sand", "Weather_Type": "24", "Race_Weather_Name": "2_light_fog"},
    "base_dust": {"Name": "Dust", "Weather_Type": "25", "Race_Weather_Name": "2_light_fog"},
    "base_squalls": {"Name": "Squalls", "Weather_Type": "26", "Race_Weather_Name": "7_heavy_clouds"},
    "base_tornado": {"Name": "Tornado", "Weather_Type": "27", "Race_Weather_Name": "7_heavy_clouds"},
    "base_hurricane": {"Name": "Hurricane", "Weather_Type": "28", "Race_Weather_Name": "7_heavy_clouds"},
    "base_cold": {"Name": "Cold", "Weather_Type": "29", "Race_Weather_Name": "3_clear"},
    "base_hot": {"Name": "Hot", "Weather_Type": "30", "Race_Weather_Name": "3_clear"},
    "base_windy": {"Name": "Windy", "Weather_Type": "31", "Race_Weather_Name": "5_light_clouds"},
    "base_hail": {"Name": "Hail", "Weather_Type": "32", "Race_Weather_Name": "7_heavy_clouds"}
  }
})json";

}  // namespace

// The pairs read {object, list}. A table added to the enum without a case here is accepted as an
// object only.
TableKinds accepted_kinds(CompiledTable table) {
    switch (table) {
        case CompiledTable::Achievements:
        case CompiledTable::AcademyLessons: return {true, true};
        default: return {true, false};
    }
}

std::string_view compiled_table_text(CompiledTable table) {
    switch (table) {
        case CompiledTable::Balance: return generated::balance_json();
        case CompiledTable::ContentRules: return generated::content_rules_json();
        case CompiledTable::Achievements: return generated::achievements_json();
        case CompiledTable::AcademyLessons: return generated::academy_lessons_json();
        case CompiledTable::TrackLimitsOverrides: return generated::track_limits_json();
    }
    // Reached only for a value outside the enumerators; accept_compiled_table turns the empty text
    // into nothing.
    return {};
}

// A text that parses is still refused when its top level is of the wrong kind: with {true, false},
// [1, 2] gives nothing while {"a": 1} is returned. A bare number, string or null matches neither
// kind.
std::optional<ordered_json> accept_compiled_table(std::string_view text, TableKinds kinds) {
    if (text.empty()) return std::nullopt;
    auto parsed = values::parse_json_text(text, values::Bom::Allow);
    if (!parsed) return std::nullopt;
    if ((parsed->is_object() && kinds.object) || (parsed->is_array() && kinds.list)) return parsed;
    return std::nullopt;
}

// Threads that arrive together wait in call_once until one of them has filled the memo. Nothing
// writes to it afterwards, so the shared table can be read without a lock. If the parse throws,
// the flag stays unset and the next call tries again.
const ordered_json* compiled_table(CompiledTable table) {
    auto& memo = memos()[index_of(table)];
    std::call_once(memo.once,
                   [&] { memo.value = accept_compiled_table(compiled_table_text(table), accepted_kinds(table)); });
    return memo.value ? &*memo.value : nullptr;
}

// Null and blank text both end as nothing, so callers have one test for a missing reference; "
// AB12 " comes out as "ab12".
std::optional<std::string> normalize_reference(const char* raw) {
    if (!raw) return std::nullopt;
    const std::string value = values::trim_lower(raw);
    if (value.empty()) return std::nullopt;
    return value;
}

// A build name counts only together with a digest: without one the function returns before looking
// at the name. A digest with a blank name is kept alone. The name is trimmed but keeps its case,
// so " AB12 " and " Build 7 " give "ab12" and "Build 7".
std::pair<std::optional<std::string>, std::optional<std::string>> mod_integrity_from(const char* digest,
                                                                                     const char* build_name) {
    auto reference = normalize_reference(digest);
    if (!reference) return {std::nullopt, std::nullopt};
    std::optional<std::string> name;
    if (build_name) {
        std::string trimmed = values::trim(build_name);
        if (!trimmed.empty()) name = std::move(trimmed);
    }
    return {reference, name};
}

// Both halves are stored by the same call_once, and each caller gets its own copy of the pair,
// which it may change or move from.
std::pair<std::optional<std::string>, std::optional<std::string>> get_mod_integrity() {
    static Memo<std::pair<std::optional<std::string>, std::optional<std::string>>> memo;
    std::call_once(memo.once, [] {
        const auto& refs = generated::integrity_references();
        memo.value = mod_integrity_from(refs.mod_reference_sha256, refs.mod_build_name);
    });
    return memo.value;
}

// An absent reference is remembered as nothing too, so later calls do not look at the generated
// values again.
std::optional<std::string> get_whitelist_integrity() {
    static Memo<std::optional<std::string>> memo;
    std::call_once(memo.once, [] {
        memo.value = normalize_reference(generated::integrity_references().whitelist_reference_sha256);
    });
    return memo.value;
}

std::optional<std::string> get_whitelist_plus_integrity() {
    static Memo<std::optional<std::string>> memo;
    std::call_once(memo.once, [] {
        memo.value = normalize_reference(generated::integrity_references().whitelist_plus_reference_sha256);
    });
    return memo.value;
}

std::optional<std::string> get_overlay_localization_integrity() {
    static Memo<std::optional<std::string>> memo;
    std::call_once(memo.once, [] {
        memo.value = normalize_reference(generated::integrity_references().overlay_localization_reference_sha256);
    });
    return memo.value;
}

// The literal is parsed on the first call, so a syntax error in it would surface there as an
// exception and not at compile time. Returning by value keeps the static original intact when a
// caller edits its rules.
ordered_json get_default_content_rules() {
    static const ordered_json rules = ordered_json::parse(kDefaultContentRules);
    return rules;
}

// --- the packaged-build gate and the content-rules loader ---

const ordered_json* Config::get_compiled_balance() const {
    // In an unpackaged build the table is not even parsed, and callers get the same nullptr as for
    // an absent table.
    return IS_FROZEN_BUILD ? compiled_table(CompiledTable::Balance) : nullptr;
}
const ordered_json* Config::get_compiled_content_rules() const {
    return IS_FROZEN_BUILD ? compiled_table(CompiledTable::ContentRules) : nullptr;
}
const ordered_json* Config::get_compiled_achievements() const {
    return IS_FROZEN_BUILD ? compiled_table(CompiledTable::Achievements) : nullptr;
}
const ordered_json* Config::get_compiled_academy_lessons() const {
    return IS_FROZEN_BUILD ? compiled_table(CompiledTable::AcademyLessons) : nullptr;
}
const ordered_json* Config::get_compiled_track_limits_overrides() const {
    return IS_FROZEN_BUILD ? compiled_table(CompiledTable::TrackLimitsOverrides) : nullptr;
}

// Depends on IS_FROZEN_BUILD, so Config::build sets that flag before calling this. An empty
// compiled object counts as absent; otherwise it would hide both the shipped file and the built-in
// rules.
ordered_json Config::load_content_rules() const {
    if (const auto* compiled = get_compiled_content_rules(); compiled && compiled->is_object() && !compiled->empty()) {
        return *compiled;
    }
    const fs::path path = get_content_rules_path();
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing, so an
    // unreachable path leads to the built-in rules.
    if (fs::exists(path, ec)) {
        // A document that can be read is taken whole. It is not merged with the built-in rules, so
        // a key the file leaves out stays out.
        if (auto document = values::read_json_file(path, values::Bom::Reject)) return *document;
    }
    return get_default_content_rules();
}

}  // namespace quelvar::config
