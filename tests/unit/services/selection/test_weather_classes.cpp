// The classes of a weather row and the weighted weather pick: group odds by chance, uniform rows
// inside a group, the fallback when no group may be picked, and the draws each pick consumes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fixtures/game_folder.h"
#include "fixtures/temp_dir.h"
#include "fixtures/weather_tables.h"
#include "services/selection/weather_classes.h"

namespace selection = quelvar::selection;
namespace values = quelvar::values;
using quelvar::testing::GameFolder;
using quelvar::testing::TempDir;
using quelvar::testing::weather_ini;
using quelvar::testing::weather_row;
using quelvar::testing::WeatherFixture;
using quelvar::testing::WeatherTables;
using selection::ordered_json;

namespace {

// Classifies each row once, so that tens of thousands of picks do not touch the disk.
selection::ClassifyWeatherFunc cached_classifier(const WeatherTables& tables, const std::vector<ordered_json>& pool) {
    auto flags = std::make_shared<std::map<std::string, selection::WeatherFlags>>();
    for (const auto& row : pool) (*flags)[row.at("ID").get<std::string>()] = tables.classify(row);
    return [flags](const ordered_json& row) { return flags->at(row.at("ID").get<std::string>()); };
}

ordered_json rules_with_chances(const ordered_json& chances) {
    ordered_json rules = quelvar::testing::shipped_content_rules();
    for (const auto& [key, value] : chances.items()) rules["weather_groups"][key] = value;
    return rules;
}

// How often each row id is picked in `draws` picks.
std::map<std::string, double> pick_frequencies(const std::vector<ordered_json>& pool, const ordered_json& rules,
                                               const selection::ClassifyWeatherFunc& classify, int draws,
                                               std::string_view seed) {
    auto rng = values::Mt19937::from_text_key(seed);
    std::map<std::string, double> counts;
    for (int i = 0; i < draws; ++i) {
        const auto row = selection::choose_gacha_weather(pool, rules, classify, rng);
        counts[row.value().at("ID").get<std::string>()] += 1.0 / draws;
    }
    return counts;
}

}  // namespace

TEST(SelectionClassifyWeather, FlagsFollowTheResolvedTypeCode) {
    struct Case {
        const char* label;
        std::string code;
        bool rain, snow, summer, autumn, dry, low_visibility;
    };
    const std::vector<Case> cases = {
        {"light drizzle is autumn rain", "3", true, false, false, true, false, true},
        {"rain is summer rain", "7", true, false, true, false, false, true},
        {"snow", "10", false, true, false, false, false, true},
        {"heavy fog is autumn dry, neither rain nor snow", "20", false, false, false, false, true, true},
        {"clear sky is in no class", "15", false, false, false, false, false, false},
        {"haze is in no class", "23", false, false, false, false, false, false},
    };
    const WeatherTables tables;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto flags = tables.classify(weather_row("mod_" + c.code, c.code, "Modder"));
        const ordered_json expected = {{"is_rain", c.rain},
                                       {"is_snow", c.snow},
                                       {"is_summer_rain", c.summer},
                                       {"is_autumn_rain", c.autumn},
                                       {"is_autumn_dry", c.dry},
                                       {"weather_type", c.code},
                                       {"is_low_visibility", c.low_visibility}};
        EXPECT_EQ(flags.dump(), expected.dump());  // same entries in the same order
    }
}

TEST(SelectionClassifyWeather, TheWeatherFileWinsOverTheListColumn) {
    TempDir dir;
    GameFolder game(dir.path());
    game.add_weather(WeatherFixture("mod_blizzard", weather_ini("Blizzard", "11")));
    const WeatherTables tables(quelvar::testing::shipped_content_rules(), dir.path());

    const auto flags = tables.classify(weather_row("mod_blizzard", "15", "Modder"));
    EXPECT_EQ(flags["weather_type"], "11");
    EXPECT_TRUE(flags["is_snow"]);
    // A null row has nothing to resolve: clear sky.
    EXPECT_EQ(tables.classify(nullptr)["weather_type"], "15");
}

TEST(SelectionClassifyWeather, SetsAreIndependentAndMayBeAbsent) {
    const ordered_json row = weather_row("mod_sleet_storm", "12", "Modder");
    const auto bare = selection::classify_weather(row, {}, ordered_json::object(), ordered_json::object());
    EXPECT_EQ(bare["weather_type"], "12");
    for (const char* key :
         {"is_rain", "is_snow", "is_summer_rain", "is_autumn_rain", "is_autumn_dry", "is_low_visibility"}) {
        EXPECT_FALSE(bare[key]) << key;
    }

    // A code listed both as snow and as summer rain carries both classes.
    const selection::WeatherTypeSet codes = {"12"};
    const auto both =
        selection::classify_weather(row, {}, ordered_json::object(), ordered_json::object(), nullptr, &codes, &codes);
    EXPECT_TRUE(both["is_snow"]);
    EXPECT_TRUE(both["is_summer_rain"]);
    EXPECT_TRUE(both["is_rain"]);

    // The rain set alone makes rain without a season.
    const auto rain_only = selection::classify_weather(row, {}, ordered_json::object(), ordered_json::object(), &codes);
    EXPECT_TRUE(rain_only["is_rain"]);
    EXPECT_FALSE(rain_only["is_autumn_rain"]);
    EXPECT_TRUE(rain_only["is_low_visibility"]);
}

TEST(SelectionWeatherGroupChance, ReadsLooseNumbersAndFallsBack) {
    struct Case {
        const char* label;
        ordered_json rules;
        double expected;
    };
    const auto groups = [](ordered_json value) { return ordered_json{{"weather_groups", {{"snow_chance", value}}}}; };
    const std::vector<Case> cases = {
        {"a number", groups(12), 12.0},
        {"numeric text", groups("12.5"), 12.5},
        {"text that is no number", groups("abc"), 7.0},
        {"null", groups(nullptr), 7.0},
        {"negative", groups(-5), 0.0},
        {"negative text", groups("-0.5"), 0.0},
        {"key missing", {{"weather_groups", {{"other", 3}}}}, 7.0},
        {"no weather groups", ordered_json::object(), 7.0},
        {"weather groups not a record", {{"weather_groups", {1, 2}}}, 7.0},
        {"rules not a record", nullptr, 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DOUBLE_EQ(selection::get_weather_group_chance(c.rules, "snow_chance", 7.0), c.expected);
    }
    EXPECT_DOUBLE_EQ(selection::get_weather_group_chance(ordered_json::object(), "x"), 100.0);
    EXPECT_DOUBLE_EQ(selection::get_weather_group_chance(ordered_json::object(), "x", -3.0), 0.0);
    EXPECT_DOUBLE_EQ(selection::get_weather_group_chance(ordered_json::object(), "x", std::nan("")), 0.0);
}

TEST(SelectionChooseGachaWeather, GroupsArePickedByTheirChances) {
    const WeatherTables tables;
    // Two rows in the default group and in summer rain, so the rows inside a group are checked too.
    const std::vector<ordered_json> pool = {
        weather_row("snow", "10"),   weather_row("storm", "1"),  weather_row("rain", "7"),
        weather_row("drizzle", "4"), weather_row("clear", "15"), weather_row("fog", "20"),
    };
    const auto classify = cached_classifier(tables, pool);
    constexpr double tolerance = 0.012;

    const auto shipped = pick_frequencies(pool, tables.content_rules, classify, 30000, "shipped chances");
    EXPECT_NEAR(shipped.at("snow"), 10.0 / 150, tolerance);
    EXPECT_NEAR(shipped.at("storm"), 12.5 / 150, tolerance);
    EXPECT_NEAR(shipped.at("rain"), 12.5 / 150, tolerance);
    EXPECT_NEAR(shipped.at("drizzle"), 15.0 / 150, tolerance);
    // Heavy fog is autumn dry, which has no bucket of its own: it shares the default group.
    EXPECT_NEAR(shipped.at("clear"), 50.0 / 150, tolerance);
    EXPECT_NEAR(shipped.at("fog"), 50.0 / 150, tolerance);

    // Groups without rows drop out and the rest share their odds.
    const std::vector<ordered_json> snow_and_clear = {weather_row("snow", "10"), weather_row("clear", "15")};
    const auto two = pick_frequencies(snow_and_clear, tables.content_rules, cached_classifier(tables, snow_and_clear),
                                      20000, "two groups");
    EXPECT_NEAR(two.at("snow"), 10.0 / 110, tolerance);

    // Chances from the content rules; a negative one shuts its group out.
    const auto custom = pick_frequencies(
        pool, rules_with_chances({{"snow_weather_types_chance", "50"}, {"summer_rain_weather_types_chance", -5}}),
        classify, 20000, "custom chances");
    EXPECT_EQ(custom.count("storm"), 0u);
    EXPECT_EQ(custom.count("rain"), 0u);
    EXPECT_NEAR(custom.at("snow"), 50.0 / 165, tolerance);
}

TEST(SelectionChooseGachaWeather, RowsGoToTheFirstGroupTheyMatch) {
    // Snow chance 0: a row that is both snow and rain goes to snow and is never picked; a rain
    // code of the extra rain list alone goes to autumn rain, so autumn chance 0 shuts it out too.
    ordered_json rules = rules_with_chances({{"snow_weather_types_chance", 0},
                                             {"autumn_rain_weather_types_chance", 0},
                                             {"rain_weather_types", {"10", "24"}}});
    const WeatherTables tables(rules);
    const std::vector<ordered_json> pool = {weather_row("snowy_rain", "10"), weather_row("dust_rain", "24"),
                                            weather_row("clear", "15")};
    const auto classify = cached_classifier(tables, pool);
    ASSERT_TRUE(tables.classify(pool[0])["is_rain"]);
    ASSERT_TRUE(tables.classify(pool[1])["is_rain"]);
    const auto shut_out = pick_frequencies(pool, rules, classify, 2000, "first group");
    EXPECT_EQ(shut_out.size(), 1u);
    EXPECT_EQ(shut_out.count("clear"), 1u);

    // With autumn rain open again the extra-list rain comes back.
    rules["weather_groups"]["autumn_rain_weather_types_chance"] = 100;
    const auto open = pick_frequencies(pool, rules, classify, 4000, "autumn open");
    EXPECT_NEAR(open.at("dust_rain"), 0.5, 0.04);
    EXPECT_EQ(open.count("snowy_rain"), 0u);
}

TEST(SelectionChooseGachaWeather, NoGroupToPickFallsBackToTheWholePool) {
    const ordered_json rules = rules_with_chances({{"snow_weather_types_chance", 0},
                                                   {"summer_rain_weather_types_chance", 0},
                                                   {"autumn_rain_weather_types_chance", 0}});
    const WeatherTables tables(rules);
    const std::vector<ordered_json> pool = {weather_row("snow", "10"), weather_row("rain", "7"),
                                            weather_row("drizzle", "4")};
    const auto freq = pick_frequencies(pool, rules, cached_classifier(tables, pool), 9000, "fallback");
    for (const char* id : {"snow", "rain", "drizzle"}) EXPECT_NEAR(freq.at(id), 1.0 / 3, 0.03) << id;
}

TEST(SelectionChooseGachaWeather, ConsumesExactlyItsDraws) {
    const WeatherTables tables;
    const std::vector<ordered_json> pool = {weather_row("snow", "10"), weather_row("clear", "15"),
                                            weather_row("sun", "16"), weather_row("rain", "7")};
    const auto classify = cached_classifier(tables, pool);
    const ordered_json closed =
        rules_with_chances({{"snow_weather_types_chance", 0}, {"summer_rain_weather_types_chance", 0}});
    const std::vector<ordered_json> closed_pool = {weather_row("snow", "10"), weather_row("rain", "7")};

    for (int i = 0; i < 20; ++i) {
        const std::string key = "draws " + std::to_string(i);
        {
            // A group is chosen: one uniform number, then one choice inside the group.
            auto rng = values::Mt19937::from_text_key(key);
            auto twin = values::Mt19937::from_text_key(key);
            const auto row = selection::choose_gacha_weather(pool, tables.content_rules, classify, rng);
            const double roll = twin.uniform01() * 135.0;  // snow 10, summer rain 25, default 100
            const bool is_snow = roll <= 10.0;
            const bool is_rain = !is_snow && roll <= 35.0;
            const std::size_t index = twin.choice_index(is_snow || is_rain ? 1 : 2);
            const std::string expected = is_snow ? "snow" : is_rain ? "rain" : index == 0 ? "clear" : "sun";
            EXPECT_EQ(row.value().at("ID"), expected);
            EXPECT_EQ(rng.next_u32(), twin.next_u32());
        }
        {
            // No group may be chosen: one choice over the whole pool, no uniform number.
            auto rng = values::Mt19937::from_text_key(key);
            auto twin = values::Mt19937::from_text_key(key);
            const auto row = selection::choose_gacha_weather(closed_pool, closed, classify, rng);
            EXPECT_EQ(row.value(), closed_pool[twin.choice_index(2)]);
            EXPECT_EQ(rng.next_u32(), twin.next_u32());
        }
    }

    // An empty pool picks nothing and draws nothing.
    auto rng = values::Mt19937::from_text_key("empty");
    auto twin = values::Mt19937::from_text_key("empty");
    EXPECT_FALSE(selection::choose_gacha_weather({}, tables.content_rules, classify, rng).has_value());
    EXPECT_EQ(rng.next_u32(), twin.next_u32());
}

TEST(SelectionChooseGachaWeather, OnlyTheRatioOfChancesCounts) {
    // Without a default row, doubling every chance scales the roll and the totals alike: the same
    // generator picks the same rows. A default row's weight is a fixed 100, so there it does not.
    const WeatherTables tables;
    std::vector<ordered_json> pool = {weather_row("snow", "10"), weather_row("rain", "7"), weather_row("drizzle", "4"),
                                      weather_row("drizzle2", "5")};
    const ordered_json doubled = rules_with_chances({{"snow_weather_types_chance", 20},
                                                     {"summer_rain_weather_types_chance", 50},
                                                     {"autumn_rain_weather_types_chance", 30}});
    const auto picks = [&](const ordered_json& rules, const std::vector<ordered_json>& rows) {
        auto rng = values::Mt19937::from_text_key("ratio");
        const auto classify = cached_classifier(tables, rows);
        std::vector<std::string> ids;
        for (int i = 0; i < 300; ++i)
            ids.push_back(selection::choose_gacha_weather(rows, rules, classify, rng)->at("ID"));
        return ids;
    };
    EXPECT_EQ(picks(tables.content_rules, pool), picks(doubled, pool));
    pool.push_back(weather_row("clear", "15"));
    EXPECT_NE(picks(tables.content_rules, pool), picks(doubled, pool));
}
