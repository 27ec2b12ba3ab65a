// The key-value file shared with the overlay app: what a launch writes into it, how it is read
// back, the overlay's race-started mark, and switching a session inactive.
#include "services/race_config/overlay_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/golden.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::race_config::build_lua_settings_content;
using quelvar::race_config::deactivate_lua_runtime_session;
using quelvar::race_config::get_written_file_status;
using quelvar::race_config::LuaSettingsArgs;
using quelvar::race_config::read_key_value_settings;
using quelvar::race_config::read_race_started;
using quelvar::race_config::SettingsMap;
using quelvar::race_config::write_key_value_settings;
using quelvar::race_config::write_lua_settings_content;
using quelvar::testing::golden_case_name;
using quelvar::testing::golden_cases;
using quelvar::testing::GoldenCase;
using quelvar::testing::GoldenCaseTest;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Flattening to a vector makes a comparison cover the order of the keys as well as their values.
Entries entries_of(const SettingsMap& settings) { return Entries(settings.begin(), settings.end()); }

// Assigns through the subscript, so a key listed twice would end with its later value.
SettingsMap map_of(const Entries& entries) {
    SettingsMap settings;
    for (const auto& [key, value] : entries) settings[key] = value;
    return settings;
}

// The lines of a built text as the overlay reads them: split at LF, then at the first "=".
Entries lines_of(const std::string& text) {
    // The piece after the last LF is added even when it is empty. "A=1\n" therefore gives two
    // entries, the second with the value "<no =>", and a stray line end at the close of a built
    // text shows up as a wrong line count.
    Entries lines;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        const auto eq = line.find('=');
        lines.emplace_back(line.substr(0, eq), eq == std::string::npos ? "<no =>" : line.substr(eq + 1));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The order here is the order the built text must have, checked line by line. A key added to the
// builder belongs at the same place in this list, and the literal counts of 48 in the tests below
// have to follow.
const std::vector<std::string> kKeysInOrder = {
    "SESSION_ACTIVE", "SESSION_KEY", "SESSION_MODE", "LANGUAGE", "ACADEMY_LESSON_ID",
    "ACADEMY_FAIL_ON_DAMAGE_PERCENT", "RESET_SESSION_TIMER_ON_RESTART", "OVERLAY_SETUP_SAVED",
    "ENABLE_WHITELIST_EDIT", "TRACK_LIMITS_ENABLED", "TRACK_LIMITS_MODE", "TRACK_LIMITS_ALLOWED_SURFACES",
    "TRACK_LIMITS_FORBIDDEN_SURFACES", "TRACK_LIMITS_IGNORED_SPLINE", "TRACK_LIMITS_STRICT_SPLINE",
    "TRACK_LIMITS_MIN_WHEELS_OUT", "AI_COURTESY_ENABLED", "CAR_ID", "TRACK_ID", "TRACK_LAYOUT_ID", "WEATHER_ID",
    "PLAYER_NAME", "CURRENT_STAGE", "HIGH_STAKES_TARGET", "TRACK_NAME", "CAR_NAME", "AI_LEVEL",
    "OVERTAKE_DURATION", "SESSION_DURATION_MIN", "EARLY_WIN_GAP", "MAX_DAMAGE_PERCENT",
    "SIDE_DAMAGE_TOLERANCE_MULT", "FONT_SIZE_TEXT", "FONT_SIZE_TIMER", "SOUND_ENABLED", "FONT_SIZE_SESSION",
    "SCREEN_WIDTH", "SCREEN_HEIGHT", "TOP_BAR_WIDTH", "TOP_BAR_HEIGHT", "TOP_BAR_TEXT_OFFSET_Y", "OVERLAY_SCALE",
    "TOP_BAR_LEFT_BLOCK_OFFSET", "TOP_BAR_RIGHT_BLOCK_OFFSET", "EXPECTED_TIME_MULT", "EXPECTED_WEATHER_TYPE",
    "EXPECTED_AUTO_SHIFTER", "RACE_STARTED",
};

// The launch arguments a case's args.json gives; "track_limits_table" becomes the table file.
LuaSettingsArgs args_from(const ordered_json& j, const fs::path& dir) {
    // A missing field becomes JSON null, so a case cannot tell "not given" from an explicit null.
    // The fields read with at() further down have no such fallback: a case without session_key,
    // player_name or locale throws.
    const auto field = [&](const char* name) { return j.contains(name) ? j.at(name) : ordered_json(nullptr); };
    LuaSettingsArgs a;
    a.session_key = j.at("session_key").get<std::string>();
    a.selection = field("selection");
    a.player_name = j.at("player_name").get<std::string>();
    a.current_stage_value = field("current_stage_value");
    a.screen_width = field("screen_width");
    a.screen_height = field("screen_height");
    a.selected_preset = field("selected_preset");
    a.locale = j.at("locale").get<std::string>();
    a.overtake_duration = field("overtake_duration");
    a.session_duration = field("session_duration");
    a.early_win_gap = field("early_win_gap");
    a.max_damage_percent = field("max_damage_percent");
    a.session_mode = field("session_mode");
    a.high_stakes_target = field("high_stakes_target");
    a.academy_lesson_id = field("academy_lesson_id");
    a.academy_fail_on_damage_percent = field("academy_fail_on_damage_percent");
    // value() falls back only when the key is missing; an explicit null would throw, since null
    // does not convert to bool. The fallbacks differ: track limits and AI courtesy default to on,
    // the other flags to off.
    a.reset_session_timer_on_restart = j.value("reset_session_timer_on_restart", false);
    a.overlay_setup_saved = j.value("overlay_setup_saved", false);
    a.time_mult = field("time_mult");
    a.weather_type = field("weather_type");
    a.side_damage_tolerance_mult = field("side_damage_tolerance_mult");
    a.enable_whitelist_edit = j.value("enable_whitelist_edit", false);
    a.track_limits_enabled = j.value("track_limits_enabled", true);
    a.ai_courtesy_enabled = j.value("ai_courtesy_enabled", true);
    a.balance_settings = field("balance_settings");
    a.is_custom_whitelist = j.value("is_custom_whitelist", false);
    // The table is written into the case's own temporary folder, which must therefore outlive the
    // build that reads it. Without a table in the case, overrides_path keeps the value that
    // LuaSettingsArgs starts with.
    if (j.contains("track_limits_table")) {
        a.track_limits_sources.overrides_path = dir / "track_limits_overrides.json";
        write_file(a.track_limits_sources.overrides_path, j.at("track_limits_table").dump());
    }
    return a;
}

// A launch as the hub runs it: the current file read, the text built, the file rewritten.
std::optional<std::string> produce_overlay_settings(const GoldenCase& c) {
    // The old file has to be read before the build, because the layout values come from it, and
    // the write then replaces it. A case without input bytes starts with no file, which reads as
    // an empty map.
    TempDir dir;
    const fs::path file = dir / "settings.ini";
    if (const auto input = c.input_bytes()) write_file(file, *input);
    LuaSettingsArgs args = args_from(c.args(), dir.path());
    args.existing_settings = read_key_value_settings(file);
    const auto built = build_lua_settings_content(args);
    // ASSERT_TRUE works only in functions returning void, so the failure is recorded with
    // EXPECT_TRUE and the function leaves by hand before the empty optional is used.
    EXPECT_TRUE(built.text) << built.error;
    if (!built.text) return std::nullopt;
    const auto written = write_lua_settings_content(file, *built.text);
    EXPECT_TRUE(written) << written.error;
    EXPECT_FALSE(fs::exists(dir / "settings.ini.tmp"));
    // Whatever the outside names held, the overlay finds the 48 keys and no more.
    EXPECT_EQ(read_key_value_settings(file).size(), 48u);
    // Returns the bytes on disk and not the built text, so the CRLF line ends and the replaced
    // control characters are part of the result.
    return read_file(file);
}

// The producer is handed over as a function, not called here. The last argument names the test of
// each case, and GoogleTest requires those names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(OverlaySettings, GoldenCaseTest,
                         ::testing::ValuesIn(golden_cases("overlay_settings", produce_overlay_settings)),
                         golden_case_name);

// A complete launch with valid numbers, which the cases below copy and then change in one or a few
// places. Fields not set here, such as existing_settings, session_mode and the side-damage factor,
// stay at the defaults of LuaSettingsArgs.
LuaSettingsArgs plain_launch() {
    LuaSettingsArgs a;
    a.session_key = "key-1";
    a.selection = ordered_json::parse(R"({"track": {"ID": "spa", "ID_layout": "", "Name": "Spa"},
        "car": {"ID": "abarth500", "Name": "Abarth 500", "verdict": "hard"}, "weather": {"ID": "3_clear"}})");
    a.player_name = "Ann";
    a.current_stage_value = 1;
    a.screen_width = 1920;
    a.screen_height = 1080;
    a.selected_preset = ordered_json::parse(R"({"AI_LEVEL": 80, "AUTO_SHIFTER": 1})");
    a.locale = "en";
    a.overtake_duration = 20;
    a.session_duration = 10;
    a.early_win_gap = 10;
    a.max_damage_percent = 50;
    return a;
}

// Each row changes a fresh plain launch and names only the keys it is about. The loop still checks
// all 48 keys and their order for every row, so a change that adds, drops or moves a line fails
// everywhere, while a wrong value fails only where it is listed.
TEST(OverlaySettingsBuild, EveryLaunchGivesTheFortyEightKeysWithTheirValues) {
    TempDir dir;
    const fs::path table_file = dir / "track_limits_overrides.json";
    // Each track serves one way through the table: spa is switched off outright, imola lists its
    // ignored ranges out of order, and vallelunga gives a surface in lower case and a strict range
    // without a threshold. Misano is left out on purpose of the case that uses it, which needs a
    // track without an entry.
    write_file(table_file, R"({
        "spa": {"disabled": true},
        "imola": {"mode": "spline", "min_wheels_out": 2,
                  "ignored_spline_ranges": [[0.6, 0.65], [0.1, 0.25]], "strict_spline_ranges": []},
        "vallelunga": {"mode": "surface", "allowed_surfaces": ["grass"], "strict_spline_ranges": [[0.5, 0.55]]}
    })");
    const auto with_table = [&](LuaSettingsArgs& a) { a.track_limits_sources.overrides_path = table_file; };
    // Only cases that go through here read the table above; the others keep the default sources.
    // The lambda holds table_file by reference through with_table, so the cases must not outlive
    // this test body.
    const auto on_track = [&](const char* id, LuaSettingsArgs& a) {
        with_table(a);
        a.selection["track"]["ID"] = id;
    };
    // Switched-off limits still write all their keys: the lists are empty and the wheel count is
    // 3. Three cases share this expectation because the launch switch, the table and the custom
    // list's column must all end in the same lines.
    const Entries limits_off = {{"TRACK_LIMITS_ENABLED", "0"},        {"TRACK_LIMITS_MODE", "disabled"},
                                {"TRACK_LIMITS_ALLOWED_SURFACES", ""}, {"TRACK_LIMITS_FORBIDDEN_SURFACES", ""},
                                {"TRACK_LIMITS_IGNORED_SPLINE", ""},   {"TRACK_LIMITS_STRICT_SPLINE", ""},
                                {"TRACK_LIMITS_MIN_WHEELS_OUT", "3"}};
    struct Case {
        const char* what;
        std::function<void(LuaSettingsArgs&)> change;
        Entries expected;
    };
    // The top bar width is held between 800 and 5000 after its fraction is cut, so "100" gives
    // 800, "9000" gives 5000 and "1500.9" gives 1500. Empty text, words and "1e400", which is
    // beyond a double, fall back to 2560. An empty font size is different: it is carried over as
    // it stands.
    const std::vector<Case> cases = {
        {"layout defaults for a file without them",
         [](LuaSettingsArgs& a) { a.existing_settings = SettingsMap{{"RESTART_COUNT", "4"}, {"OTHER", "x"}}; },
         {{"FONT_SIZE_TEXT", "120"},
          {"FONT_SIZE_TIMER", "100"},
          {"SOUND_ENABLED", "1"},
          {"FONT_SIZE_SESSION", "36"},
          {"TOP_BAR_WIDTH", "2560"},
          {"TOP_BAR_HEIGHT", "57"},
          {"TOP_BAR_TEXT_OFFSET_Y", "-8"},
          {"OVERLAY_SCALE", "0.000"},
          {"TOP_BAR_LEFT_BLOCK_OFFSET", "0"},
          {"TOP_BAR_RIGHT_BLOCK_OFFSET", "-110"}}},
        {"an empty layout value stays empty, an empty width does not",
         [](LuaSettingsArgs& a) { a.existing_settings = SettingsMap{{"FONT_SIZE_TEXT", ""}, {"TOP_BAR_WIDTH", ""}}; },
         {{"FONT_SIZE_TEXT", ""}, {"TOP_BAR_WIDTH", "2560"}}},
        {"a narrow top bar is widened", [](LuaSettingsArgs& a) { a.existing_settings["TOP_BAR_WIDTH"] = "100"; },
         {{"TOP_BAR_WIDTH", "800"}}},
        {"a wide top bar is narrowed", [](LuaSettingsArgs& a) { a.existing_settings["TOP_BAR_WIDTH"] = "9000"; },
         {{"TOP_BAR_WIDTH", "5000"}}},
        {"a fractional width is cut", [](LuaSettingsArgs& a) { a.existing_settings["TOP_BAR_WIDTH"] = "1500.9"; },
         {{"TOP_BAR_WIDTH", "1500"}}},
        {"a width in words", [](LuaSettingsArgs& a) { a.existing_settings["TOP_BAR_WIDTH"] = "wide"; },
         {{"TOP_BAR_WIDTH", "2560"}}},
        {"an endless width", [](LuaSettingsArgs& a) { a.existing_settings["TOP_BAR_WIDTH"] = "1e400"; },
         {{"TOP_BAR_WIDTH", "2560"}}},
        {"no session mode", [](LuaSettingsArgs& a) { a.session_mode = ""; }, {{"SESSION_MODE", "tournament"}}},
        {"the high-stakes target trimmed and lowered", [](LuaSettingsArgs& a) { a.high_stakes_target = "  Top5 "; },
         {{"HIGH_STAKES_TARGET", "top5"}}},
        {"no academy damage limit", [](LuaSettingsArgs& a) { a.academy_fail_on_damage_percent = ""; },
         {{"ACADEMY_FAIL_ON_DAMAGE_PERCENT", ""}}},
        {"an academy damage limit of zero", [](LuaSettingsArgs& a) { a.academy_fail_on_damage_percent = 0; },
         {{"ACADEMY_FAIL_ON_DAMAGE_PERCENT", "0.000"}}},
        {"an academy damage limit as text", [](LuaSettingsArgs& a) { a.academy_fail_on_damage_percent = " 35 "; },
         {{"ACADEMY_FAIL_ON_DAMAGE_PERCENT", "35.000"}}},
        {"three decimals rounded", [](LuaSettingsArgs& a) {
             a.early_win_gap = 2.0005;  // stored just above the tie
             // The nearest double to 0.1235 lies just below the tie, so it rounds down to 0.123,
             // while 2.0005 rounds up to 2.001. The result follows the stored binary value, not
             // the decimal digits as written.
             a.max_damage_percent = "0.1235";
             a.side_damage_tolerance_mult = 2;
         },
         {{"EARLY_WIN_GAP", "2.001"}, {"MAX_DAMAGE_PERCENT", "0.123"}, {"SIDE_DAMAGE_TOLERANCE_MULT", "2.000"}}},
        {"expected values missing or unusable", [](LuaSettingsArgs& a) {
             // Unusable expected values fall back and the build goes on: 0.000 for the time
             // factor, -1 for the weather, 0 for the shifter and 100 for the AI level. Arguments
             // such as early_win_gap are stricter and stop the build.
             a.time_mult = "fast";
             a.weather_type = nullptr;
             a.selected_preset = ordered_json::object();
         },
         {{"AI_LEVEL", "100"}, {"EXPECTED_TIME_MULT", "0.000"}, {"EXPECTED_WEATHER_TYPE", "-1"},
          {"EXPECTED_AUTO_SHIFTER", "0"}}},
        {"expected values cut toward zero", [](LuaSettingsArgs& a) {
             a.time_mult = "1.25";
             // Cutting toward zero gives 0 here. Rounding down would give -1, which is what a
             // missing weather type writes.
             a.weather_type = -0.5;
             a.selected_preset = ordered_json::parse(R"({"AUTO_SHIFTER": "1.9"})");
         },
         {{"EXPECTED_TIME_MULT", "1.250"}, {"EXPECTED_WEATHER_TYPE", "0"}, {"EXPECTED_AUTO_SHIFTER", "1"}}},
        {"a weather type of 3.7", [](LuaSettingsArgs& a) { a.weather_type = 3.7; }, {{"EXPECTED_WEATHER_TYPE", "3"}}},
        {"no selection: empty identifiers and names", [](LuaSettingsArgs& a) { a.selection = nullptr; },
         {{"CAR_ID", ""}, {"TRACK_ID", ""}, {"TRACK_LAYOUT_ID", ""}, {"WEATHER_ID", ""}, {"TRACK_NAME", ""},
          {"CAR_NAME", ""}}},
        {"rows that are not maps", [](LuaSettingsArgs& a) { a.selection = ordered_json::parse(R"({"car": "x"})"); },
         {{"CAR_ID", ""}, {"CAR_NAME", ""}}},
        {"identifiers trimmed, names as they are", [](LuaSettingsArgs& a) {
             // The identifier loses its outer blanks but the display name keeps them, so the two
             // must not go through the same clean-up.
             a.selection["car"]["ID"] = " ks_audi ";
             a.selection["car"]["Name"] = " Audi ";
         },
         {{"CAR_ID", "ks_audi"}, {"CAR_NAME", " Audi "}}},
        {"the window lengthened for an easy car on monza", [](LuaSettingsArgs& a) {
             // The launch asks for 20 and the text says 30, so the builder applies the extension
             // itself, from the track and verdict in the selection; a caller must not add it
             // beforehand.
             a.selection["track"]["ID"] = "monza";
             a.selection["car"]["verdict"] = "easy";
         },
         {{"OVERTAKE_DURATION", "30"}}},
        {"track limits switched off: the table is not asked",
         [&](LuaSettingsArgs& a) {
             // Imola has a usable spline entry in the table, so these lines can only come from the
             // launch switch taking precedence over it.
             on_track("imola", a);
             a.track_limits_enabled = false;
         },
         limits_off},
        {"track limits switched off by the table", [&](LuaSettingsArgs& a) { on_track("spa", a); }, limits_off},
        {"the custom list's own column switches them off",
         [&](LuaSettingsArgs& a) {
             // Misano has no entry in the table, which leaves the list's own limits_mode as the
             // reason for the switch-off. The padded and capitalised " Disabled " shows that the
             // column is compared without regard to case or outer blanks.
             on_track("misano", a);
             a.is_custom_whitelist = true;
             a.selection["track"]["limits_mode"] = " Disabled ";
         },
         limits_off},
        {"ranges in the order the table resolves them, no strict ones",
         [&](LuaSettingsArgs& a) { on_track("imola", a); },
         {{"TRACK_LIMITS_ENABLED", "1"},
          {"TRACK_LIMITS_MODE", "spline"},
          {"TRACK_LIMITS_IGNORED_SPLINE", "0.1000-0.2500,0.6000-0.6500"},
          {"TRACK_LIMITS_STRICT_SPLINE", ""},
          {"TRACK_LIMITS_MIN_WHEELS_OUT", "2"}}},
        {"a strict range with the default threshold", [&](LuaSettingsArgs& a) { on_track("vallelunga", a); },
         {{"TRACK_LIMITS_ENABLED", "1"},
          {"TRACK_LIMITS_MODE", "surface"},
          {"TRACK_LIMITS_ALLOWED_SURFACES", "GRASS"},
          {"TRACK_LIMITS_STRICT_SPLINE", "0.5000-0.5500:2"},
          {"TRACK_LIMITS_MIN_WHEELS_OUT", "3"}}},
        {"outside names cannot break a line", [](LuaSettingsArgs& a) {
             // Each control character becomes one space, so CR LF leaves two. The "=" may stay,
             // because a line is split at its first one and the rest belongs to the value.
             // SESSION_KEY is expected as well, to show that the real key is untouched.
             a.selection["car"]["Name"] = "X\r\nSESSION_KEY=1";
             a.player_name = "A\x1b[2J\x7f";
             a.existing_settings["OVERLAY_SCALE"] = "1\t5";
         },
         {{"CAR_NAME", "X  SESSION_KEY=1"}, {"PLAYER_NAME", "A [2J "}, {"OVERLAY_SCALE", "1 5"},
          {"SESSION_KEY", "key-1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LuaSettingsArgs args = plain_launch();
        c.change(args);
        const auto built = build_lua_settings_content(args);
        // Stops the test at the first launch that builds nothing, because the lines below
        // dereference the text.
        ASSERT_TRUE(built.text) << built.error;
        EXPECT_TRUE(built.text->starts_with("SESSION_ACTIVE=1\n"));
        // The text ends without a line end, and RACE_STARTED=0 closes it, so every new launch
        // clears the mark that the overlay sets.
        EXPECT_TRUE(built.text->ends_with("\nRACE_STARTED=0"));
        const Entries lines = lines_of(*built.text);
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(lines.size(), kKeysInOrder.size());
        std::map<std::string, std::string> by_key;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].first, kKeysInOrder[i]);
            by_key[lines[i].first] = lines[i].second;
        }
        // Looking up a missing key here would yield an empty string. The order check above is what
        // proves that a key expected to be empty is really in the text.
        for (const auto& [key, value] : c.expected) EXPECT_EQ(by_key[key], value) << key;
    }
}

// One bad number stops the whole build, with no text and an error naming the argument. Empty text
// is refused for the side-damage factor, though the academy limit accepts it as "no limit" in the
// test above.
TEST(OverlaySettingsBuild, ANumberArgumentThatIsNotANumberBuildsNothing) {
    struct Case {
        const char* what;
        std::function<void(LuaSettingsArgs&)> change;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"early-win gap in words", [](LuaSettingsArgs& a) { a.early_win_gap = "wide"; }, "early_win_gap"},
        {"no damage limit", [](LuaSettingsArgs& a) { a.max_damage_percent = nullptr; }, "max_damage_percent"},
        {"an empty side-damage factor", [](LuaSettingsArgs& a) { a.side_damage_tolerance_mult = ""; },
         "side_damage_tolerance_mult"},
        {"an academy limit in words", [](LuaSettingsArgs& a) { a.academy_fail_on_damage_percent = "half"; },
         "academy_fail_on_damage_percent"},
    };
    for (const auto& c : cases) {
        LuaSettingsArgs args = plain_launch();
        c.change(args);
        const auto built = build_lua_settings_content(args);
        EXPECT_FALSE(built.text) << c.what;
        EXPECT_NE(built.error.find(c.named), std::string::npos) << c.what << ": " << built.error;
    }
}

TEST(OverlaySettingsFile, ReadingKeepsTheFilesOrderAndItsBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        Entries expected;
    };
    // Lines end at CR, LF or CR LF, lose their outer blanks and are split at the first "=". A
    // byte-order mark is not a blank, so it survives the trimming and stays in the key. One
    // invalid UTF-8 sequence empties the whole result. The literals are split after \xBF and \x80
    // because a following A or B would be read as another hex digit.
    const std::vector<Case> cases = {
        {"blanks around = belong to key and value", "KEY = value\r\n", {{"KEY ", " value"}}},
        {"split at the first =", "A=B=C", {{"A", "B=C"}}},
        {"a line without = is skipped", "[overlay]\r\nno equals\r\n\r\nX=1", {{"X", "1"}}},
        {"no comment syntax", "; note=1\r\n# x=2", {{"; note", "1"}, {"# x", "2"}}},
        {"a repeated key keeps its first place and its last value", "A=1\nB=2\nA=3", {{"A", "3"}, {"B", "2"}}},
        {"a byte-order mark stays part of the first key", "\xEF\xBB\xBF" "A=1\r\nB=2",
         {{"\xEF\xBB\xBF" "A", "1"}, {"B", "2"}}},
        {"so does one at the start of a later line", "A=1\r\n \xEF\xBB\xBF" "B=2",
         {{"A", "1"}, {"\xEF\xBB\xBF" "B", "2"}}},
        {"CR-only line ends", "A=1\rB=2\r", {{"A", "1"}, {"B", "2"}}},
        {"mixed line ends", "A=1\r\n\r\nB=2\n\rC=3\n", {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
        {"the line is trimmed, Unicode blanks too", "  A=1 \t\r\n\xE3\x80\x80" "B=2\xE3\x80\x80",
         {{"A", "1"}, {"B", "2"}}},
        {"an empty key and an empty value", "=orphan\r\nA=", {{"", "orphan"}, {"A", ""}}},
        {"bytes that are not UTF-8 drop the lines before them", "A=1\r\nB=2\r\nC=\xC8\xE2\xE0\xED\r\n", {}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir / "settings.ini", c.bytes);
        EXPECT_EQ(entries_of(read_key_value_settings(dir / "settings.ini")), c.expected) << c.what;
    }
    // A missing file and a folder both read as an empty map, without an error. The caller cannot
    // tell them from an empty file, and a first launch simply gets the layout defaults.
    TempDir dir;
    EXPECT_TRUE(read_key_value_settings(dir / "missing.ini").empty());
    fs::create_directory(dir / "folder.ini");
    EXPECT_TRUE(read_key_value_settings(dir / "folder.ini").empty());
}

TEST(OverlaySettingsFile, TheOverlaysRaceStartedMark) {
    struct Case {
        std::optional<std::string> bytes;  // nothing: no file
        bool started;
    };
    // Only "1" and "true" in any letter case count as started. In "RACE_STARTED= True " the line
    // trimming removes the last blank, but the one after "=" is part of the value, so the mark
    // needs a trim of its own. An invalid byte in a later line hides the mark, because the reader
    // then returns nothing.
    const std::vector<Case> cases = {
        {"RACE_STARTED=1", true},
        {"A=0\r\nRACE_STARTED=TRUE\r\n", true},
        {"RACE_STARTED=true", true},
        {"RACE_STARTED= True ", true},
        {"RACE_STARTED=0", false},
        {"RACE_STARTED=yes", false},
        {"RACE_STARTED=", false},
        {"SESSION_ACTIVE=1", false},
        {"RACE_STARTED=1\r\nPLAYER=\xFF", false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.bytes) write_file(dir / "settings.ini", *c.bytes);
        EXPECT_EQ(read_race_started(dir / "settings.ini"), c.started) << c.bytes.value_or("<no file>");
    }
}

// Switching off sets SESSION_ACTIVE, SESSION_KEY and RACE_STARTED to 0 and SESSION_MODE to the
// given mode. Other keys pass through, so the user's layout is still there for the next launch.
TEST(OverlaySettingsFile, DeactivatingKeepsEverythingButTheSession) {
    struct Case {
        const char* what;
        Entries before;
        std::string mode;
        std::optional<Entries> after;
    };
    // Keys already present keep their places; missing ones are appended in the order active, key,
    // mode, started. With RACE_STARTED and SESSION_KEY given, SESSION_ACTIVE and SESSION_MODE
    // follow them. An empty map gives no result at all, as opposed to a map with just the four
    // session keys.
    const std::vector<Case> cases = {
        {"nothing to deactivate", {}, "idle", std::nullopt},
        {"layout values and their places kept, the missing keys appended",
         {{"SESSION_ACTIVE", "1"}, {"FONT_SIZE_TEXT", "20"}, {"SESSION_MODE", "academy"}, {"RESTART_COUNT", "2"}},
         "idle",
         Entries{{"SESSION_ACTIVE", "0"},
                 {"FONT_SIZE_TEXT", "20"},
                 {"SESSION_MODE", "idle"},
                 {"RESTART_COUNT", "2"},
                 {"SESSION_KEY", "0"},
                 {"RACE_STARTED", "0"}}},
        {"an empty mode is idle", {{"RACE_STARTED", "1"}, {"SESSION_KEY", "k"}}, "",
         Entries{{"RACE_STARTED", "0"}, {"SESSION_KEY", "0"}, {"SESSION_ACTIVE", "0"}, {"SESSION_MODE", "idle"}}},
        {"another mode", {{"X", "1"}}, "check_overlay",
         Entries{{"X", "1"}, {"SESSION_ACTIVE", "0"}, {"SESSION_KEY", "0"}, {"SESSION_MODE", "check_overlay"},
                 {"RACE_STARTED", "0"}}},
    };
    for (const auto& c : cases) {
        const SettingsMap before = map_of(c.before);
        const auto after = deactivate_lua_runtime_session(before, c.mode);
        // Both sides must agree on having a value before either is dereferenced below.
        ASSERT_EQ(after.has_value(), c.after.has_value()) << c.what;
        if (after) {
            EXPECT_EQ(entries_of(*after), *c.after) << c.what;
        }
        // The function works on a copy: the caller's map must come out unchanged.
        EXPECT_EQ(entries_of(before), c.before) << c.what;
    }
}

TEST(OverlaySettingsFile, WritingGivesCrLfBetweenEntriesAndNoneAfterTheLast) {
    struct Case {
        const char* what;
        Entries settings;
        std::string bytes;
    };
    // Values are cleaned by character, not by byte: the two bytes C2 85 are one control character
    // and become one space. The line separator E2 80 A8 is not a control character and is kept.
    // Blanks at the end of a value are written too, as after the final "f".
    const std::vector<Case> cases = {
        {"an empty map, an empty file", {}, ""},
        {"entries in their order", {{"B", "x=y"}, {"A", ""}, {"", "orphan"}}, "B=x=y\r\nA=\r\n=orphan"},
        {"UTF-8 kept", {{"PLAYER_NAME", "J\xC3\xBCrgen \xE2\x80\xA8"}}, "PLAYER_NAME=J\xC3\xBCrgen \xE2\x80\xA8"},
        {"control characters in values become spaces",
         {{"CAR_NAME", "X\r\nSESSION_KEY=1"}, {"TRACK_NAME", "a\rb\nc\td\x01" "e\xC2\x85" "f\x7f"}},
         "CAR_NAME=X  SESSION_KEY=1\r\nTRACK_NAME=a b c d e f "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path file = dir / "settings.ini";
        // Starts from a file with other keys, so leftovers would show: the write replaces the
        // whole content and merges nothing, and an empty map leaves zero bytes.
        write_file(file, "OLD=1\r\nOLDER=2");
        const auto outcome = write_key_value_settings(file, map_of(c.settings));
        EXPECT_TRUE(outcome) << c.what << ": " << outcome.error;
        EXPECT_EQ(read_file(file), c.bytes) << c.what;
        EXPECT_FALSE(fs::exists(dir / "settings.ini.tmp")) << c.what;
    }
}

// The reader lets the last value of a repeated key win, so a line break surviving in a name could
// override the real SESSION_KEY further up. The three names try CR LF, CR alone and LF alone,
// since the reader ends a line at each of them.
TEST(OverlaySettingsFile, AValueFromOutsideCannotAddAKey) {
    TempDir dir;
    const fs::path file = dir / "settings.ini";
    LuaSettingsArgs args = plain_launch();
    args.selection["car"]["Name"] = "X\r\nSESSION_KEY=1";
    args.selection["track"]["Name"] = "Y\rRACE_STARTED=1";
    args.player_name = "Z\nSESSION_ACTIVE=0";
    const auto built = build_lua_settings_content(args);
    ASSERT_TRUE(built.text) << built.error;
    ASSERT_TRUE(write_lua_settings_content(file, *built.text));
    const SettingsMap written = read_key_value_settings(file);
    EXPECT_EQ(written.size(), 48u);
    EXPECT_EQ(written.at("SESSION_KEY"), "key-1");
    EXPECT_EQ(written.at("SESSION_ACTIVE"), "1");
    EXPECT_FALSE(read_race_started(file));

    // The same names passed on when the session is switched off.
    auto inactive = deactivate_lua_runtime_session(written);
    // The names in the map were already cleaned when the text was built. A raw one is put in after
    // this point, so that the map writer has to do its own replacing. The count stays at 48
    // because all four session keys were already present.
    ASSERT_TRUE(inactive);
    (*inactive)["CAR_NAME"] = "X\r\nSESSION_ACTIVE=1";
    ASSERT_TRUE(write_key_value_settings(file, *inactive));
    EXPECT_EQ(read_key_value_settings(file).size(), 48u);
    EXPECT_EQ(read_key_value_settings(file).at("SESSION_ACTIVE"), "0");
}

// A value can be cleaned, but changing a key would make it another setting, so the write is
// refused as a whole. "=" is as harmful as a line end here, because the reader would cut the key
// at it.
TEST(OverlaySettingsFile, AKeyThatWouldSplitIsRefusedAndNothingWritten) {
    for (const std::string key : {"A=B", "A\r\nB", "\nSESSION_KEY", "A\rB", "="}) {
        TempDir dir;
        const fs::path file = dir / "settings.ini";
        const std::string old_bytes = "SESSION_ACTIVE=1\r\nFONT_SIZE_TEXT=20";
        write_file(file, old_bytes);
        // A good entry goes in along with the bad key, and the old bytes must still be there
        // afterwards: nothing may be written before every key has been checked.
        const auto outcome = write_key_value_settings(file, SettingsMap{{"OK", "1"}, {key, "v"}});
        EXPECT_FALSE(outcome) << key;
        EXPECT_NE(outcome.error.find("cannot be written"), std::string::npos) << outcome.error;
        EXPECT_EQ(read_file(file), old_bytes) << key;
        EXPECT_FALSE(fs::exists(dir / "settings.ini.tmp")) << key;
    }
}

TEST(OverlaySettingsFile, TheBuiltTextIsWrittenWithCrLf) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    // Each LF becomes CR LF and each CR a space, even a CR standing right before an LF: "B=2\r\n"
    // turns into "B=2 \r\n". A caller must therefore pass text with plain LF ends. A final LF is
    // kept and none is added.
    const std::vector<Case> cases = {
        {"A=1\nB=2", "A=1\r\nB=2"},
        {"A=1\nB=2\n", "A=1\r\nB=2\r\n"},
        {"A=1\rB=2\r\nC=3", "A=1 B=2 \r\nC=3"},  // only an LF may end a line
        {"", ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto outcome = write_lua_settings_content(dir / "settings.ini", c.text);
        EXPECT_TRUE(outcome) << outcome.error;
        EXPECT_EQ(read_file(dir / "settings.ini"), c.bytes);
    }
    // Neither writer creates the parent folder: the write fails and the folder is still absent
    // afterwards.
    TempDir dir;
    EXPECT_FALSE(write_lua_settings_content(dir / "no-folder" / "settings.ini", "A=1"));
    EXPECT_FALSE(write_key_value_settings(dir / "no-folder" / "settings.ini", SettingsMap{{"A", "1"}}));
    EXPECT_FALSE(fs::exists(dir / "no-folder"));
}

TEST(OverlaySettingsFile, AFailedWriteKeepsTheOldFile) {
    const std::string old_bytes = "SESSION_ACTIVE=1\r\nSESSION_KEY=k\r\nRACE_STARTED=1";
    using Writer = std::function<quelvar::files::WriteOutcome(const fs::path&)>;
    // Both writers run through the same failures. Neither new content has RACE_STARTED=1, so
    // reading that mark afterwards proves that the old file is still in place.
    const std::vector<std::pair<const char*, Writer>> writers = {
        {"settings map",
         [](const fs::path& file) {
             return write_key_value_settings(file, SettingsMap{{"SESSION_ACTIVE", "0"}, {"RACE_STARTED", "0"}});
         }},
        {"built text", [](const fs::path& file) { return write_lua_settings_content(file, "SESSION_ACTIVE=1\nX=2"); }},
    };
    for (const auto& [what, write] : writers) {
        TempDir dir;
        const fs::path file = dir / "settings.ini";
        write_file(file, old_bytes);
        // One file serves all failure points in turn, which works only because each failed write
        // must leave it as it was.
        for (const auto& point : quelvar::testing::write_failure_points(file)) {
            SCOPED_TRACE(std::string(what) + ": " + point.where);
            quelvar::files::WriteOutcome outcome;
            {
                // The failure applies only inside this block, so the checks below read the folder
                // with normal file access. That is why outcome is declared outside it.
                quelvar::files::testing::ScopedWriteFailure failing(point.plan);
                outcome = write(file);
            }
            EXPECT_FALSE(outcome);
            EXPECT_NE(outcome.error.find(point.words), std::string::npos) << outcome.error;
            const std::map<std::string, std::string> only_the_old_file = {{"settings.ini", old_bytes}};
            // Comparing the whole folder also catches a temporary file left behind, whatever its
            // name.
            EXPECT_EQ(quelvar::testing::folder_files(dir.path()), only_the_old_file);
            EXPECT_TRUE(read_race_started(file));
        }
    }
}

TEST(OverlaySettingsFile, WrittenFileStatus) {
    TempDir dir;
    write_file(dir / "five.ini", "A=123");
    write_file(dir / "empty.ini", "");
    fs::create_directory(dir / "folder");
    // The link's target does not exist. The status follows the link, so the entry counts as
    // missing with size 0 although the link itself is there.
    fs::create_symlink("nowhere.ini", dir / "dangling.ini");
    struct Case {
        const char* name;
        bool exists;
        std::uintmax_t size;
    };
    const std::vector<Case> cases = {
        {"missing.ini", false, 0}, {"five.ini", true, 5}, {"empty.ini", true, 0}, {"dangling.ini", false, 0}};
    for (const auto& c : cases) {
        const auto status = get_written_file_status(dir / c.name);
        EXPECT_EQ(status.exists, c.exists) << c.name;
        EXPECT_EQ(status.size, c.size) << c.name;
    }
    // Only existence is checked for a folder, because the size reported for a directory depends on
    // the platform.
    EXPECT_TRUE(get_written_file_status(dir / "folder").exists);
}

}  // namespace
