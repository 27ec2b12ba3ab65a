// race.ini written from values that hold any bytes: the race context's texts, a skin folder's
// name and the identity carried over from the previous race.ini. Whatever they hold, the file has
// exactly the sections and keys the writer means, one per line, and no control character.
//
// Input: a flags byte, then the values below separated by 0xFF (a value the input does not reach
// is left out of the context), then the previous race.ini as the rest of the input.
// Flags: 1 practice, 2|4 the number of opponents, 8 the identity from the context rather than the
// previous file, 16 the car is one whose only skin folder is named by the "skin folder" value.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ini.h"
#include "core/values.h"
#include "fuzz_temp.h"
#include "services/race_config/race_ini.h"

namespace {

namespace fs = std::filesystem;
namespace race_config = quelvar::race_config;
namespace ini = quelvar::ini;
using nlohmann::ordered_json;

void check(bool holds) {
    if (!holds) __builtin_trap();
}

// The context keys the values go to, in input order; where each lands in the file.
struct Field {
    std::string_view key;
    std::string_view section;  // empty: a value that does not land as it is
    std::string_view ini_key;
};
constexpr std::string_view kSkinFolder = "(skin folder)";
constexpr std::array<Field, 20> kFields{{
    {"car_id", "RACE", "MODEL"},
    {"track_id", "RACE", "TRACK"},
    {"track_layout", "RACE", "CONFIG_TRACK"},
    {"skin", "", ""},
    {kSkinFolder, "", ""},
    {"player_name", "CAR_0", "DRIVER_NAME"},
    {"player_nationality", "CAR_0", "NATIONALITY"},
    {"player_nation_code", "CAR_0", "NATION_CODE"},
    {"race_weather_name", "WEATHER", "NAME"},
    {"weather_type", "LIGHTING", "__CM_WEATHER_TYPE"},
    {"weather_controller", "LIGHTING", "__CM_WEATHER_CONTROLLER"},
    {"time_mult", "LIGHTING", "TIME_MULT"},
    {"cloud_speed", "LIGHTING", "CLOUD_SPEED"},
    {"sun_angle", "LIGHTING", "SUN_ANGLE"},
    {"__CM_DATE", "LIGHTING", "__CM_DATE"},
    {"ambient_temperature", "TEMPERATURE", "AMBIENT"},
    {"road_temperature", "TEMPERATURE", "ROAD"},
    {"spawn_set", "", ""},
    {"time_str", "", ""},
    {"seed", "", ""},
}};

// The lines the writer means, with "KEY=" standing for a key line of any value.
std::vector<std::string> skeleton(int opponents) {
    std::vector<std::string> lines;
    const auto section = [&](std::string_view name, std::initializer_list<std::string_view> keys) {
        if (!lines.empty()) lines.emplace_back();
        lines.push_back("[" + std::string(name) + "]");
        for (const std::string_view key : keys) lines.push_back(std::string(key) + "=");
    };
    for (const auto& fixed : race_config::DEFAULT_RACE_INI_SECTIONS) {
        if (!lines.empty()) lines.emplace_back();
        lines.push_back("[" + std::string(fixed.name) + "]");
        for (const auto& entry : fixed.entries) lines.push_back(std::string(entry.first) + "=");
    }
    section("WEATHER", {"NAME"});
    section("LIGHTING",
            {"SUN_ANGLE", "TIME_MULT", "CLOUD_SPEED", "__CM_DATE", "__CM_WEATHER_TYPE", "__CM_WEATHER_CONTROLLER"});
    section("TEMPERATURE", {"AMBIENT", "ROAD"});
    section("RACE", {"TRACK", "CONFIG_TRACK", "CARS", "MODEL", "SKIN", "AI_LEVEL", "DRIFT_MODE", "FIXED_SETUP",
                     "PENALTIES", "JUMP_START_PENALTY", "LAPS", "RACE_LAPS", "SESSION_0", "TIME"});
    section("SESSION_0", {"NAME", "TYPE", "DURATION_MINUTES", "SPAWN_SET", "STARTING_POSITION", "LAPS"});
    section("CAR_0", {"SETUP", "SKIN", "MODEL", "MODEL_CONFIG", "BALLAST", "RESTRICTOR", "DRIVER_NAME", "NATIONALITY",
                      "NATION_CODE"});
    for (int i = 1; i <= opponents; ++i) {
        section("CAR_" + std::to_string(i), {"MODEL", "SKIN", "AI_LEVEL", "AI_AGGRESSION", "SETUP", "BALLAST",
                                             "RESTRICTOR", "MODEL_CONFIG", "DRIVER_NAME", "NATIONALITY", "NATION_CODE"});
    }
    return lines;
}

// C0, DEL and the C1 controls as UTF-8: anything a reader may take for a line end or worse.
bool has_control(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            return true;
        }
    }
    return false;
}

// A value that needs no cleaning and no trimming lands byte for byte.
bool is_plain(std::string_view text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; }) &&
           text.find(';') == std::string_view::npos;
}

bool can_name_a_folder(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.size() < 200 &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder folder;
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::array<std::optional<std::string_view>, kFields.size()> given;
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        const auto end = rest.find('\xff');
        if (end == std::string_view::npos) break;
        given[k] = rest.substr(0, end);
        rest.remove_prefix(end + 1);
    }
    const std::string_view previous_race_ini = rest;

    const bool practice = (flags & 1) != 0;
    const int opponents = (flags >> 1) & 3;
    const bool identity_from_context = (flags & 8) != 0;
    const bool named_skin_folder = (flags & 16) != 0;

    const fs::path game = folder.root() / "ac";
    const fs::path cfg = folder.root() / "cfg";
    std::error_code ignored;
    fs::remove_all(game, ignored);
    folder.write("cfg/race.ini", previous_race_ini);

    ordered_json context = ordered_json::object();
    context["ac_path"] = game.string();
    context["cfg_dir"] = cfg.string();
    context["opponent_count"] = opponents;
    if (practice) context["is_practice"] = true;
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        if (!given[k] || kFields[k].key == kSkinFolder) continue;
        if (!identity_from_context && kFields[k].section == "CAR_0") continue;
        context[std::string(kFields[k].key)] = std::string(*given[k]);
    }
    const std::size_t skin_field = 4;
    if (named_skin_folder && given[skin_field] && can_name_a_folder(*given[skin_field])) {
        context["car_id"] = "fuzzcar";
        fs::create_directories(game / "content" / "cars" / "fuzzcar" / "skins" / std::string(*given[skin_field]),
                               ignored);
    }

    const race_config::RaceIniOutcome outcome = race_config::generate_race_ini(context, 3);
    check(outcome.text.has_value());
    const std::string& text = *outcome.text;

    // Line by line: the skeleton's lines, each key line "KEY=" and a value with no control in it.
    check(!text.empty() && text.back() == '\n');
    const std::vector<std::string> expected = skeleton(opponents);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t lf = text.find('\n', start);
        lines.push_back(std::string_view(text).substr(start, lf - start));
        start = lf + 1;
    }
    check(lines.size() == expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        check(!has_control(lines[i]));
        const std::string& want = expected[i];
        if (want.empty() || want.front() == '[') {
            check(lines[i] == want);
        } else {
            check(lines[i].substr(0, want.size()) == want);
        }
    }

    // The INI reading of it: the same sections and keys, and the plain values where they belong.
    if (!quelvar::values::is_valid_utf8(text)) return 0;
    const ini::Dialect dialect{.inline_comments = true, .lower_case_keys = false, .strict = true};
    const auto parsed = ini::parse_document(text, dialect);
    check(parsed.document.has_value());
    std::size_t at = 0;
    for (const ini::Section& section : parsed.document->sections) {
        check(at < expected.size() && expected[at] == "[" + section.name + "]");
        ++at;
        for (const auto& [key, value] : section.entries) {
            check(at < expected.size() && expected[at] == key + "=");
            check(!has_control(value));
            ++at;
        }
        if (at < expected.size()) check(expected[at++].empty());
    }
    check(at == expected.size());
    for (std::size_t k = 0; k < kFields.size(); ++k) {
        const Field& field = kFields[k];
        if (field.section.empty() || !given[k] || !is_plain(*given[k])) continue;
        if (field.section == "CAR_0" && !identity_from_context) continue;
        if (field.key == "car_id" && context["car_id"] != std::string(*given[k])) continue;
        const std::string* value = parsed.document->find(field.section)->find(field.ini_key);
        check(value != nullptr && *value == *given[k]);
    }
    return 0;
}
