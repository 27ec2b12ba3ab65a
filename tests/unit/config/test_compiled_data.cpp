// The tables baked into the program, their reference digests, and the content rules loader.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include <openssl/evp.h>

#include "config/compiled_data.h"
#include "config/compiled_data_source.h"
#include "config/config.h"
#include "core/values.h"
#include "fixtures/config_fixture.h"
#include "core/build_paths.h"
#include "fixtures/test_paths.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::config::CompiledTable;
using quelvar::config::Config;
using quelvar::testing::ConfigSandbox;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

namespace {

// Points into the source tree, so the compiled data is compared with the files it is meant to
// mirror and not with an installed copy.
const fs::path kAssets = fs::path(quelvar::build_paths::source_dir()) / "assets";

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::ostringstream out;
    // The width applies to the next output only and so is set again for each byte; without it 0x0a
    // would print as "a". The cast to int makes the stream write a number instead of a character.
    // The 32 bytes become 64 lowercase digits.
    for (unsigned int i = 0; i < length; ++i) out << std::hex << std::setw(2) << std::setfill('0') << int(digest[i]);
    return out.str();
}

// Ties a compiled table to its asset file and to the Config getter that hands it out, so that one
// loop can cover them all. A new table needs a row in the list below to be tested.
struct TableFile {
    CompiledTable table;
    const char* file;
    const ordered_json* (Config::*getter)() const;
};

const std::vector<TableFile> kTables = {
    {CompiledTable::Balance, "balance_settings.json", &Config::get_compiled_balance},
    {CompiledTable::ContentRules, "content_rules.json", &Config::get_compiled_content_rules},
    {CompiledTable::Achievements, "achievements.json", &Config::get_compiled_achievements},
    {CompiledTable::AcademyLessons, "academy_lessons.json", &Config::get_compiled_academy_lessons},
    {CompiledTable::TrackLimitsOverrides, "track_limits_overrides.json", &Config::get_compiled_track_limits_overrides},
};

TEST(CompiledData, CompiledTablesEqualTheShippedFiles) {
    for (const auto& t : kTables) {
        SCOPED_TRACE(t.file);
        const std::string shipped = read_file(kAssets / t.file);
        ASSERT_FALSE(shipped.empty());
        // The raw text has to match byte for byte, whitespace included; the later comparison is
        // about the parsed form.
        EXPECT_EQ(quelvar::config::compiled_table_text(t.table), shipped);
        const ordered_json* compiled = quelvar::config::compiled_table(t.table);
        ASSERT_NE(compiled, nullptr);
        // Same members in the same order, and every number of the same kind (24.0 stays real).
        EXPECT_EQ(compiled->dump(), ordered_json::parse(shipped).dump());
    }
}

// The argument of build says whether the configuration acts as a packaged program. A development
// build gets null from every getter.
TEST(CompiledData, OnlyAPackagedBuildHandsOutCompiledTables) {
    ConfigSandbox box;
    const Config dev = box.build(false);
    const Config packaged = box.build(true);
    for (const auto& t : kTables) {
        SCOPED_TRACE(t.file);
        EXPECT_EQ((dev.*t.getter)(), nullptr);
        // Asked a second time so that an answer remembered from the first call is covered too.
        EXPECT_EQ((dev.*t.getter)(), nullptr);
        const ordered_json* first = (packaged.*t.getter)();
        ASSERT_NE(first, nullptr);
        // One shared table, not a copy per call.
        EXPECT_EQ((packaged.*t.getter)(), first);
    }
}

TEST(CompiledData, TableKindsAreChecked) {
    const quelvar::config::TableKinds object_only = quelvar::config::accepted_kinds(CompiledTable::Balance);
    const quelvar::config::TableKinds object_or_list = quelvar::config::accepted_kinds(CompiledTable::Achievements);
    struct Case {
        const char* text;
        quelvar::config::TableKinds kinds;
        bool accepted;
    };
    // Valid JSON is not enough: a number or a string is refused for either kind, and a list passes
    // only where lists are allowed. Empty or broken text gives an empty result and does not throw.
    const std::vector<Case> cases = {
        {R"({"a": 1})", object_only, true}, {"[1, 2]", object_only, false}, {"[1, 2]", object_or_list, true},
        {"3", object_or_list, false},       {"", object_only, false},       {"{broken", object_or_list, false},
        {"\"text\"", object_only, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quelvar::config::accept_compiled_table(c.text, c.kinds).has_value(), c.accepted);
    }
    EXPECT_TRUE(quelvar::config::accepted_kinds(CompiledTable::AcademyLessons).list);
    EXPECT_FALSE(quelvar::config::accepted_kinds(CompiledTable::ContentRules).list);
    EXPECT_FALSE(quelvar::config::accepted_kinds(CompiledTable::TrackLimitsOverrides).list);
}

TEST(CompiledData, ReferenceDigestsEqualTheShippedFiles) {
    struct Reference {
        fs::path file;
        // Empty means that no digest was recorded for the file, which is different from a digest
        // that does not match.
        std::optional<std::string> digest;
    };
    const fs::path overlay = fs::path(quelvar::build_paths::source_dir()) / "overlay";
    const std::vector<Reference> references = {
        {overlay / "Quelvar.lua", quelvar::config::get_mod_integrity().first},
        {overlay / "overlay_localization.lua", quelvar::config::get_overlay_localization_integrity()},
        {kAssets / "whitelist.csv", quelvar::config::get_whitelist_integrity()},
        {kAssets / "whitelist_plus.csv", quelvar::config::get_whitelist_plus_integrity()},
    };
    for (const auto& r : references) {
        SCOPED_TRACE(r.file.string());
        if (fs::exists(r.file)) {
            // Comparing an optional with a string is true only when it holds that very value, so a
            // missing reference fails here too.
            EXPECT_EQ(r.digest, sha256_hex(read_file(r.file)));
        } else {
            EXPECT_EQ(r.digest, std::nullopt);  // no reference, so the check stays off
        }
    }
    const auto mod = quelvar::config::get_mod_integrity();
    // The mod's name and its digest come as a pair: without a digest there is no name either.
    EXPECT_EQ(mod.second.has_value(), mod.first.has_value());
    if (mod.second) {
        EXPECT_EQ(*mod.second, "QuelvarManager");
    }
}

// Runs the real CMake script on a small tree in which some inputs are left out on purpose, then
// searches the generated source for the expected entries.
TEST(CompiledData, BuildStepRecordsDigestsOfTheFilesItFinds) {
    quelvar::testing::TempDir dir;
    const std::string script = (fs::path(quelvar::build_paths::source_dir()) / "cmake/GenerateCompiledData.cmake").string();
    const std::string balance = R"({"points": {"1": 15}, "time_mult": 24.0})";
    write_file(dir / "assets/balance_settings.json", balance);
    write_file(dir / "assets/whitelist.csv", "Car,Track\nabarth,monza\n");
    write_file(dir / "overlay/Quelvar.lua", "-- overlay\n");
    const fs::path output = dir / "generated.cpp";
    // Each path stands in single quotes so that the shell keeps it whole even with spaces. The
    // output is discarded, which leaves the exit status as the sign of failure.
    const std::string command = std::string("'") + quelvar::test_paths::cmake_command() + "' -DASSETS_DIR='" +
                                (dir / "assets").string() + "' -DOVERLAY_DIR='" + (dir / "overlay").string() +
                                "' -DOUTPUT='" + output.string() + "' -P '" + script + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string generated = read_file(output);
    // Present files are recorded by their SHA-256, missing ones as empty references.
    EXPECT_NE(generated.find('"' + sha256_hex(read_file(dir / "assets/whitelist.csv")) + "\",  // whitelist_reference"),
              std::string::npos);
    EXPECT_NE(generated.find('"' + sha256_hex(read_file(dir / "overlay/Quelvar.lua")) + "\",  // mod_reference"),
              std::string::npos);
    EXPECT_NE(generated.find("\"\",  // whitelist_plus_reference_sha256"), std::string::npos);
    EXPECT_NE(generated.find("\"\",  // overlay_localization_reference_sha256"), std::string::npos);
    // A table whose file is missing still gets its function, returning an empty view, so code
    // calling it links either way.
    EXPECT_NE(generated.find("std::string_view content_rules_json() { return {}; }"), std::string::npos);
    // The length is written out as a number because the view is built over a byte array; it must
    // equal the size of the input file exactly.
    EXPECT_NE(generated.find("balance_json() { return {reinterpret_cast<const char*>(k_balance), " +
                             std::to_string(balance.size()) + "}; }"),
              std::string::npos);
}

TEST(CompiledData, ReferenceNormalisation) {
    using quelvar::config::mod_integrity_from;
    using quelvar::config::normalize_reference;
    // References are trimmed and lowercased, which makes them comparable with the lowercase digits
    // of a computed digest. Blank and null input both mean that there is no reference.
    EXPECT_EQ(normalize_reference("  ABCDEF0123 "), "abcdef0123");
    EXPECT_EQ(normalize_reference("   "), std::nullopt);
    EXPECT_EQ(normalize_reference(""), std::nullopt);
    EXPECT_EQ(normalize_reference(nullptr), std::nullopt);

    using Pair = std::pair<std::optional<std::string>, std::optional<std::string>>;
    // The digest is lowercased but the name keeps its case; both are trimmed. A blank name leaves
    // the digest usable, whereas a blank digest drops the name as well.
    EXPECT_EQ(mod_integrity_from(" AB ", " QuelvarManager "), (Pair{"ab", "QuelvarManager"}));
    EXPECT_EQ(mod_integrity_from("ab", ""), (Pair{"ab", std::nullopt}));
    EXPECT_EQ(mod_integrity_from("ab", "  "), (Pair{"ab", std::nullopt}));
    EXPECT_EQ(mod_integrity_from("  ", "QuelvarManager"), (Pair{std::nullopt, std::nullopt}));
}

TEST(CompiledData, BuiltInContentRulesDifferFromShippedInTwoValuesOnly) {
    ordered_json fallback = quelvar::config::get_default_content_rules();
    EXPECT_EQ(fallback["time_rules"]["night_time"]["start"], "19:00");
    EXPECT_EQ(fallback["weather_groups"]["autumn_dry_weather_types"], ordered_json({"21", "23"}));
    // Undo the two differences: what remains must be the shipped table, key order included.
    fallback["time_rules"]["night_time"]["start"] = "17:00";
    fallback["weather_groups"]["autumn_dry_weather_types"] = {"19", "20", "21", "22"};
    // ordered_json keeps the order of insertion, so comparing the dumps also catches keys that
    // have moved.
    EXPECT_EQ(fallback.dump(), ordered_json::parse(read_file(kAssets / "content_rules.json")).dump());

    // Each call is a copy of its own.
    ordered_json first = quelvar::config::get_default_content_rules();
    first["time_rules"] = nullptr;
    EXPECT_TRUE(quelvar::config::get_default_content_rules()["time_rules"].is_object());
}

// A packaged build takes the compiled table and ignores files. A development build looks for the
// file under assets, accepts one directly in the install folder, and uses the built-in rules when
// there is none or it cannot be parsed. The night start tells the sources apart: 17:00 is the
// shipped table, 19:00 the built-in one.
TEST(CompiledData, ContentRulesComeFromCompiledThenFileThenFallback) {
    const std::string shipped = read_file(kAssets / "content_rules.json");
    // Numbers and strings are mixed on purpose: 12 and "99" both end up as text in the snow set.
    // The rain set is the union of the three rain lists, here 1, 2 and 7. There are no time_rules,
    // so the night start is expected to be empty.
    const std::string edited =
        R"({"weather_groups": {"snow_weather_types": [12, "99"], "summer_rain_weather_types": ["1"],
        "autumn_rain_weather_types": ["2"], "rain_weather_types": [7], "autumn_dry_weather_types": []}})";
    struct Case {
        std::string name;
        bool packaged;
        std::optional<std::string> assets_file;
        std::optional<std::string> install_file;
        std::string expected_night_start;  // empty when the rules have no time_rules
        std::set<std::string> snow;
        std::set<std::string> rain;
        std::set<std::string> autumn_dry;
    };
    const std::set<std::string> shipped_rain = {"0", "1", "2", "7", "8", "27", "28", "32", "3", "4", "5", "6", "26"};
    const std::set<std::string> shipped_snow = {"9", "10", "11", "12", "13", "14"};
    const std::vector<Case> cases = {
        {"development reads the shipped file", false, edited, {}, "", {"12", "99"}, {"1", "2", "7"}, {}},
        {"packaged ignores an edited file",
         true,
         edited,
         {},
         "17:00",
         shipped_snow,
         shipped_rain,
         {"19", "20", "21", "22"}},
        {"legacy copy in the install folder", false, {}, edited, "", {"12", "99"}, {"1", "2", "7"}, {}},
        {"no file gives the built-in rules", false, {}, {}, "19:00", shipped_snow, shipped_rain, {"21", "23"}},
        {"byte-order mark makes the file unreadable",
         false,
         "\xEF\xBB\xBF" + shipped,
         {},
         "19:00",
         shipped_snow,
         shipped_rain,
         {"21", "23"}},
        {"invalid file gives the built-in rules",
         false,
         "{oops",
         {},
         "19:00",
         shipped_snow,
         shipped_rain,
         {"21", "23"}},
        {"a list is returned as it is, with empty vocabularies", false, "[1]", {}, "", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox box;
        if (c.assets_file) write_file(box.install / "assets/content_rules.json", *c.assets_file);
        if (c.install_file) write_file(box.install / "content_rules.json", *c.install_file);
        const Config cfg = box.build(c.packaged);
        const auto& rules = cfg.CONTENT_RULES;
        // The rules may be a list, and indexing a missing key of a const JSON value is undefined,
        // so both the kind and the key are tested first.
        const std::string night = rules.is_object() && rules.contains("time_rules")
                                      ? rules["time_rules"]["night_time"]["start"].get<std::string>()
                                      : "";
        EXPECT_EQ(night, c.expected_night_start);
        EXPECT_EQ(cfg.SNOW_WEATHER_TYPES, c.snow);
        EXPECT_EQ(cfg.RAIN_WEATHER_TYPES, c.rain);
        EXPECT_EQ(cfg.AUTUMN_DRY_WEATHER_TYPES, c.autumn_dry);
    }
}

TEST(CompiledData, WeatherVocabulariesOfTheShippedRules) {
    ConfigSandbox box;
    const Config cfg = box.build(true);
    EXPECT_EQ(cfg.SUMMER_RAIN_WEATHER_TYPES, (std::set<std::string>{"0", "1", "2", "7", "8", "27", "28", "32"}));
    EXPECT_EQ(cfg.AUTUMN_RAIN_WEATHER_TYPES, (std::set<std::string>{"3", "4", "5", "6", "26"}));
    // The 8 summer types and 5 autumn types share no member, so their union has 13.
    EXPECT_EQ(cfg.RAIN_WEATHER_TYPES.size(), 13u);
    EXPECT_EQ(cfg.KUNOS_WEATHER_TYPES.size(), 7u);
    EXPECT_EQ(cfg.KUNOS_WEATHER_TYPES["7_heavy_clouds"], "19");
    EXPECT_EQ(cfg.VIRTUAL_BASE_WEATHER.size(), 26u);
    // The first key is checked because the order of the table has to be kept, not just its
    // contents.
    EXPECT_EQ(cfg.VIRTUAL_BASE_WEATHER.begin().key(), "base_light_thunderstorm");
    // The name refers to an entry of the KUNOS table, the same key that was looked up above.
    EXPECT_EQ(cfg.VIRTUAL_BASE_WEATHER["base_hail"]["Race_Weather_Name"], "7_heavy_clouds");
}

}  // namespace
