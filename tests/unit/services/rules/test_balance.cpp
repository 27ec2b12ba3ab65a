/*
 * Checks how balance values are taken from a JSON table and how the table itself is obtained. The
 * getter tests hand small tables straight to the rules functions and look at clamping, conversion,
 * fallbacks and errors. The reader tests run BalanceSettingsReader over a file in a temporary
 * directory and pass the snapshots from read() to the same getters. Whether the file is parsed
 * again depends on its modification time, so these tests set that time themselves. The last test
 * shares one reader between several threads while the file keeps changing.
 */
#include "services/rules/balance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fixtures/temp_dir.h"

namespace rules = quelvar::rules;

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// The clamped getters, each over one key: stored value -> expected value, or an error.
struct ClampCase {
    // Selects the getter in call_getter and is also the one key of the table built for the case.
    const char* key;
    ordered_json stored;
    double expected;
    // When set, expected is not looked at; the 0 in those rows is just a filler.
    bool throws = false;
};

// Widens the integer getters to double so that one table of cases can cover them all. A key used
// in a new case needs its own branch here, otherwise the call ends in the logic_error.
double call_getter(const std::string& key, const ordered_json& table) {
    if (key == "stages_count") return static_cast<double>(rules::get_tournament_stage_count(table));
    if (key == "opponent") return static_cast<double>(rules::get_opponent_count(table));
    if (key == "ai_aggression") return static_cast<double>(rules::get_ai_aggression(table));
    if (key == "time_mult") return rules::get_time_mult(table);
    if (key == "early_win_gap") return rules::get_early_win_gap(table);
    if (key == "max_damage_percent") return rules::get_max_damage_percent(table);
    if (key == "side_damage_tolerance_mult") return rules::get_side_damage_tolerance_mult(table);
    if (key == "competition_min_score") return static_cast<double>(rules::get_competition_min_score(table));
    throw std::logic_error("no getter for " + key);
}

TEST(BalanceGetters, ClampAndConvertEveryTournamentValue) {
    // The rows fix both ends of a range where there are two: a stage count of 0 becomes 1 and 25
    // becomes 20. A stored number is cut to a whole one, 7.9 to 7, while the text "5.5" is an
    // error for the same key. Maximum damage has a floor of 0 but 250 passes unchanged, so it is
    // not capped at 100.
    const std::vector<ClampCase> cases = {
        {"stages_count", 0, 1},
        {"stages_count", 25, 20},
        {"stages_count", 7.9, 7},
        {"stages_count", " 5 ", 5},
        {"stages_count", "5.5", 0, true},
        {"stages_count", ordered_json::array({5}), 0, true},
        {"stages_count", true, 1},
        {"ai_aggression", -5, 0},
        {"ai_aggression", 150, 100},
        {"ai_aggression", 30, 30},
        {"opponent", 0, 1},
        {"opponent", 17, 17},
        {"competition_min_score", -1, 0},
        {"competition_min_score", "20", 20},
        {"time_mult", 0, 0.1},
        {"time_mult", "24.5", 24.5},
        {"early_win_gap", 0, 0.1},
        {"side_damage_tolerance_mult", 0, 0.1},
        {"side_damage_tolerance_mult", 1.42, 1.42},
        {"max_damage_percent", -3, 0.0},
        {"max_damage_percent", 250, 250.0},
        {"max_damage_percent", "lots", 0, true},
        {"max_damage_percent", ordered_json::object(), 0, true},
    };
    for (const auto& c : cases) {
        // The inner pair starts with a string, so the JSON library turns the braces into an object
        // with one key and not into an array.
        const ordered_json table = {{c.key, c.stored}};
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.dump());
        if (c.throws) {
            EXPECT_ANY_THROW(call_getter(c.key, table));
        } else {
            EXPECT_DOUBLE_EQ(call_getter(c.key, table), c.expected);
        }
    }
}

TEST(BalanceGetters, MissingKeyNamesTheKeyAndWhereToAddIt) {
    for (const auto& key : {"opponent", "stages_count", "it's"}) {
        try {
            // The result is dropped on purpose, as the call is expected to throw; the FAIL after
            // it is reached only if it does not.
            std::ignore = rules::get_balance_value(ordered_json::object(), key);
            FAIL() << "no error for " << key;
        } catch (const std::out_of_range& error) {
            // A key that holds a single quote is shown in double quotes, so it's appears as "it's"
            // while opponent appears as 'opponent'.
            const std::string quoted = std::string(key) == "it's" ? "\"it's\"" : "'" + std::string(key) + "'";
            EXPECT_EQ(std::string(error.what()),
                      "Balance key " + quoted +
                          " not found in balance settings. Add it to assets/balance_settings.json (and regenerate "
                          "balance_data for release builds).");
        }
    }
    // The clamped getters fail the same way.
    EXPECT_THROW(rules::get_tournament_stage_count(ordered_json::object()), rules::BalanceKeyError);
}

TEST(BalanceGetters, FallbackOnlyWhenThePrimaryKeyIsAbsent) {
    // The silver key is present with a null value. Presence decides, not the value, so the lookup
    // returns that null and not the 20 of the second key.
    const ordered_json table = {{"KNOCKOUT_SILVER_DEFAULT_OVERTAKE", nullptr}, {"default_overtake", 20}};
    EXPECT_TRUE(rules::get_balance_value_with_fallback(table, "KNOCKOUT_SILVER_DEFAULT_OVERTAKE", "default_overtake")
                    .is_null());
    EXPECT_EQ(rules::get_balance_value_with_fallback(table, "KNOCKOUT_GOLD_DEFAULT_OVERTAKE", "default_overtake"), 20);
    EXPECT_THROW(std::ignore = rules::get_balance_value_with_fallback(table, "a", "b"), rules::BalanceKeyError);
}

// The level is 100 unless the amateur preset sets its own AI_LEVEL; the 95 of the pro preset has
// no effect. Presets of the wrong shape raise an error and do not fall back to 100.
TEST(BalanceGetters, AmateurAiLevelSeedsTheInterface) {
    EXPECT_EQ(rules::amateur_ai_level(ordered_json{{"default_overtake", 20}}), 100);
    EXPECT_EQ(rules::amateur_ai_level(ordered_json{{"difficulty_presets", {{"pro", {{"AI_LEVEL", 95}}}}}}), 100);
    EXPECT_EQ(rules::amateur_ai_level(ordered_json{{"difficulty_presets", {{"amateur", {{"AI_LEVEL", 90}}}}}}), 90);
    EXPECT_ANY_THROW(rules::amateur_ai_level(ordered_json{{"difficulty_presets", ordered_json::array()}}));
    EXPECT_ANY_THROW(rules::amateur_ai_level(ordered_json{{"difficulty_presets", {{"amateur", 3}}}}));
}

// A file whose modification time the test sets, so a rewrite is seen however fast it follows.
void write_with_stamp(const fs::path& path, const std::string& text, int seconds_ahead) {
    write_file(path, text);
    // Has to follow the write, because writing sets the modification time again. Successive calls
    // on one file pass growing offsets, which gives each rewrite a stamp of its own.
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds_ahead));
}

TEST(BalanceSettingsReader, DevelopmentFileIsParsedAgainWhenItsStampChanges) {
    TempDir dir;
    const fs::path file = dir / "balance_settings.json";
    // The empty first argument means there is no source for a compiled table, which leaves the
    // file as the only origin.
    rules::BalanceSettingsReader reader({}, file);

    // Missing: empty, and nothing cached.
    EXPECT_TRUE(reader.read()->empty());

    write_with_stamp(file, R"({"stages_count": 5})", 1);
    // Held until the end of the test, so an equal address later really means the same object, and
    // the old snapshot can still be read after the swap.
    const auto first = reader.read();
    EXPECT_EQ(rules::get_tournament_stage_count(*first), 5);
    // Unchanged: the very same snapshot, no parse.
    EXPECT_EQ(reader.read().get(), first.get());

    write_with_stamp(file, R"({"stages_count": 8})", 2);
    EXPECT_EQ(rules::get_tournament_stage_count(*reader.read()), 8);
    // The earlier snapshot is untouched by the swap.
    EXPECT_EQ(rules::get_tournament_stage_count(*first), 5);

    // Same contents, same stamp after a moment away: served from the cache.
    const auto cached = reader.read();
    const auto stamp = fs::last_write_time(file);
    fs::rename(file, dir / "aside.json");
    // A missing file gives an empty table but does not discard the cached one, as the pointer
    // comparison at the end shows.
    EXPECT_TRUE(reader.read()->empty());
    fs::rename(dir / "aside.json", file);
    // Puts the stamp back explicitly, so the result does not depend on what the renames do to it.
    fs::last_write_time(file, stamp);
    EXPECT_EQ(reader.read().get(), cached.get());
}

TEST(BalanceSettingsReader, MalformedOrNonMapFileGivesAnEmptyTableUntilRewritten) {
    TempDir dir;
    const fs::path file = dir / "balance_settings.json";
    rules::BalanceSettingsReader reader({}, file);
    int ahead = 0;
    // Two of the texts are valid JSON but no map, and one is not JSON at all; all three must end
    // in the same empty table.
    for (const char* text : {"[1, 2, 3]", "{not json", "\"text\""}) {
        write_with_stamp(file, text, ++ahead);
        const auto table = reader.read();
        EXPECT_TRUE(table->empty()) << text;
        try {
            std::ignore = rules::get_balance_value(*table, "opponent");
            FAIL();
        } catch (const rules::BalanceKeyError& error) {
            EXPECT_NE(std::string(error.what()).find("'opponent'"), std::string::npos);
        }
    }
    write_with_stamp(file, R"({"opponent": 17})", 10);
    EXPECT_EQ(rules::get_opponent_count(*reader.read()), 17);
}

TEST(BalanceSettingsReader, CompiledTableWinsAndTheFileIsNeverRead) {
    TempDir dir;
    const fs::path file = dir / "balance_settings.json";
    write_with_stamp(file, R"({"stages_count": 9})", 1);
    // The reader gets a pointer to this object, so it is declared before the reader and outlives
    // it.
    const ordered_json compiled = {{"stages_count", 5}};
    int asked = 0;
    rules::BalanceSettingsReader reader(
        [&]() -> const ordered_json* {
            ++asked;
            return &compiled;
        },
        file);
    EXPECT_EQ(rules::get_tournament_stage_count(*reader.read()), 5);
    write_with_stamp(file, R"({"stages_count": 11})", 2);
    EXPECT_EQ(rules::get_tournament_stage_count(*reader.read()), 5);
    EXPECT_EQ(asked, 1);  // remembered once found

    // A packaged build without its compiled table reads the file like a development build.
    rules::BalanceSettingsReader without([]() -> const ordered_json* { return nullptr; }, file);
    // A source that returns null counts as having no table, so this reader sees the 11 from the
    // latest rewrite.
    EXPECT_EQ(rules::get_tournament_stage_count(*without.read()), 11);
}

TEST(BalanceSettingsReader, ReadersOnOtherThreadsNeverSeeATornEntry) {
    TempDir dir;
    const fs::path file = dir / "balance_settings.json";
    write_with_stamp(file, R"({"default_session": 1, "stages_count": 1})", 1);
    rules::BalanceSettingsReader reader({}, file);
    std::atomic<bool> stop{false};
    // Workers only count mismatches; the one assertion on them runs on the test thread after the
    // joins.
    std::atomic<int> faults{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            while (!stop) {
                // One snapshot is held for both lookups, so a swap between them cannot mix two
                // versions. An empty table is accepted, since a read may meet the file while it is
                // being written.
                const auto table = reader.read();
                // Every table the writer produces holds two equal values.
                if (!table->empty() && table->at("default_session") != table->at("stages_count")) ++faults;
            }
        });
    }
    // The round number serves as both stored values and as the stamp offset, so each of the rounds
    // 2 to 59 is a new version for the reader.
    for (int round = 2; round < 60; ++round) {
        write_with_stamp(
            file,
            "{\"default_session\": " + std::to_string(round) + ", \"stages_count\": " + std::to_string(round) + "}",
            round);
        std::ignore = reader.read();
    }
    // Must be set before the joins, as the workers loop until they see it. The joins in turn must
    // finish before the locals they captured by reference go away.
    stop = true;
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(faults, 0);
}

}  // namespace
