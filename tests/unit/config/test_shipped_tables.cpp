// Checks on the data tables shipped in assets/: the values a player would notice at once
// if one of them were mistyped, reordered or stored with the wrong JSON type.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include "core/build_paths.h"

namespace {

using nlohmann::ordered_json;

// Opens an asset under the source tree and parses it with file key order kept. A missing file is a
// non-fatal failure, because ASSERT cannot be used in a function that returns a value; the empty
// object returned then makes the caller's first at() throw, so the test still stops. Malformed
// JSON throws from parse.
ordered_json loadAsset(const std::string& name) {
    std::ifstream in(std::string(quelvar::build_paths::source_dir()) + "/assets/" + name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << "cannot open assets/" << name;
    if (!in.is_open()) return ordered_json::object();
    return ordered_json::parse(in);
}

// The enumerators index kKindNames through int(kind), so both lists must keep the same order.
enum class Kind { Integer, Real, Text, Boolean };

const char* const kKindNames[] = {"integer", "real", "text", "boolean"};

// Tests the stored JSON type without any conversion: 24.0 is Real and 24 is Integer, although
// get<double>() gives the same number for both.
bool hasKind(const ordered_json& v, Kind k) {
    switch (k) {
        case Kind::Integer: return v.is_number_integer();
        case Kind::Real: return v.is_number_float();
        case Kind::Text: return v.is_string();
        case Kind::Boolean: return v.is_boolean();
    }
    // Reached only for a value outside the four enumerators, which then matches nothing.
    return false;
}

// Keys come back in file order, because ordered_json does not sort them; the order checks in these
// tests rest on that.
std::vector<std::string> keysOf(const ordered_json& obj) {
    std::vector<std::string> keys;
    for (const auto& item : obj.items()) keys.push_back(item.key());
    return keys;
}

// All fifteen assists in the order every difficulty preset must list them; the comparison is by
// position, so moving an entry here changes what is accepted.
const std::vector<std::string> kAssistKeys = {"AI_LEVEL",    "IDEAL_LINE",    "AUTO_BLIP", "STABILITY_CONTROL",
                                              "AUTO_BRAKE",  "AUTO_SHIFTER",  "ABS",       "TRACTION_CONTROL",
                                              "AUTO_CLUTCH", "VISUALDAMAGE",  "DAMAGE",    "FUEL_RATE",
                                              "TYRE_WEAR",   "TYRE_BLANKETS", "SLIPSTREAM"};

TEST(ShippedTables, BalanceKeepsItsGroupsInOrder) {
    const auto balance = loadAsset("balance_settings.json");
    const auto keys = keysOf(balance);
    // Fatal on purpose: the anchors below index up to 80, which is the last valid index of 81
    // keys.
    ASSERT_EQ(keys.size(), 81u);
    // The first key of each layer sits right after the last key of the one before.
    const struct {
        const char* key;
        size_t index;
    } anchors[] = {
        {"points", 0},
        {"ai_aggression", 17},
        {"HIGH_STAKES_SILVER_ENABLED", 18},
        {"KNOCKOUT_SILVER_ENABLED", 37},
        {"HIGH_STAKES_GOLD_ENABLED", 52},
        {"KNOCKOUT_GOLD_ENABLED", 64},
        {"difficulty_presets", 80},
    };
    // Catches moves that leave the total at 81. If a key went from the silver knockout block (37
    // to 51) to the gold one, HIGH_STAKES_GOLD_ENABLED would slip to index 51 and fail here.
    for (const auto& a : anchors) EXPECT_EQ(keys[a.index], a.key) << "at index " << a.index;
}

TEST(ShippedTables, PointsPerFinishingPlace) {
    // The plain auto copies the sub-object out of the temporary document; a reference would dangle
    // once this statement ends.
    const auto points = loadAsset("balance_settings.json").at("points");
    const int expected[] = {15, 12, 9, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_EQ(points.size(), 10u);
    // Places are text keys starting at "1" while the array starts at 0, so place 1 reads
    // expected[0] = 15 and place 10 reads expected[9] = 1.
    for (int place = 1; place <= 10; ++place) {
        const auto& v = points.at(std::to_string(place));
        // Checked apart from the value, since get<int>() would also accept 15.0.
        EXPECT_TRUE(v.is_number_integer()) << "place " << place;
        EXPECT_EQ(v.get<int>(), expected[place - 1]) << "place " << place;
    }
    EXPECT_FALSE(points.contains("11"));
}

TEST(ShippedTables, BalanceValuesKeepTheirKind) {
    const auto balance = loadAsset("balance_settings.json");
    const struct {
        const char* key;
        Kind kind;
        // A double holds the integer rows exactly too, so one column and one comparison serve both
        // kinds.
        double value;
    } rows[] = {
        {"time_mult", Kind::Real, 24.0},
        {"early_win_gap", Kind::Real, 2.0},
        {"max_damage_percent", Kind::Real, 70.0},
        {"side_damage_tolerance_mult", Kind::Real, 1.42},
        {"gentleman_max_body_damage_percent", Kind::Real, 1.0},
        {"KNOCKOUT_SILVER_MAX_DAMAGE_PERCENT", Kind::Real, 100.0},
        {"opponent", Kind::Integer, 17},
        {"default_session", Kind::Integer, 10},
        {"KNOCKOUT_GOLD_DEFAULT_SESSION", Kind::Integer, 15},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        // Stops with the key's name in the message instead of an exception from at().
        ASSERT_TRUE(balance.contains(r.key));
        const auto& v = balance.at(r.key);
        // This is the check that tells 24 from 24.0; the value comparison below passes for either.
        EXPECT_TRUE(hasKind(v, r.kind)) << "expected " << kKindNames[int(r.kind)] << ", got " << v.dump();
        EXPECT_DOUBLE_EQ(v.get<double>(), r.value);
    }
    // Payout multipliers are reals on both layers, whole-number ones included.
    const std::pair<const char*, double> payouts[] = {{"TOP10", 1.2}, {"TOP5", 1.5}, {"TOP3", 2.0}, {"TOP1", 3.0}};
    // Joins layer and target into keys such as HIGH_STAKES_SILVER_PAYOUT_TOP10, and holds both
    // layers to the same four multipliers.
    for (const char* layer : {"HIGH_STAKES_SILVER_PAYOUT_", "HIGH_STAKES_GOLD_PAYOUT_"}) {
        for (const auto& [target, multiplier] : payouts) {
            const auto& v = balance.at(std::string(layer) + target);
            EXPECT_TRUE(v.is_number_float()) << layer << target << " = " << v.dump();
            EXPECT_DOUBLE_EQ(v.get<double>(), multiplier) << layer << target;
        }
    }
}

// Recomputes each stage's prize and grid from the base, growth, start and increment settings and
// compares the whole series, so a mistake in any one setting shows up as a wrong list.
TEST(ShippedTables, KnockoutPrizesAndGridsGrowPerStage) {
    const auto balance = loadAsset("balance_settings.json");
    const struct {
        std::string layer;
        std::vector<long long> prizes;
        std::vector<int> grids;
    } rows[] = {
        {"KNOCKOUT_SILVER_", {1000, 2000, 4000, 8000, 16000, 32000}, {10, 12, 14, 16, 18, 20}},
        {"KNOCKOUT_GOLD_", {10000, 20000, 40000, 80000, 160000, 320000}, {14, 16, 18, 20, 22, 24}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.layer);
        const int stages = balance.at(r.layer + "STAGE_COUNT").get<int>();
        const auto base = balance.at(r.layer + "STAGE_REWARD_BASE").get<double>();
        const auto growth = balance.at(r.layer + "STAGE_REWARD_GROWTH").get<double>();
        const int startGrid = balance.at(r.layer + "STAGE_START_GRID_SIZE").get<int>();
        const int increment = balance.at(r.layer + "STAGE_GRID_INCREMENT").get<int>();
        std::vector<long long> prizes;
        std::vector<int> grids;
        // Stages count from 1, so the first gets the plain base and start grid. A wrong
        // STAGE_COUNT makes the lists longer or shorter than expected, which fails the comparison
        // as well.
        for (int s = 1; s <= stages; ++s) {
            // For silver stage 3 the expected prize is 1000 * 2^2 = 4000. Rounding rather than
            // truncating keeps a pow result slightly below 4000 from becoming 3999.
            prizes.push_back(std::llround(base * std::pow(growth, s - 1)));
            // For silver stage 6 the expected grid is 10 + 5 * 2 = 20.
            grids.push_back(startGrid + (s - 1) * increment);
        }
        EXPECT_EQ(prizes, r.prizes);
        EXPECT_EQ(grids, r.grids);
    }
}

TEST(ShippedTables, DifficultyPresetAssists) {
    const auto presets = loadAsset("balance_settings.json").at("difficulty_presets");
    // Fatal, because the rows below look up these three presets by name.
    ASSERT_EQ(keysOf(presets), (std::vector<std::string>{"beginner", "amateur", "pro"}));
    // Each preset must list the full set of assists in the same order; the value checks further
    // down cover just four of them.
    for (const auto& item : presets.items()) EXPECT_EQ(keysOf(item.value()), kAssistKeys) << item.key();

    const struct {
        const char* assist;
        int beginner, amateur, pro;
    } rows[] = {
        {"AI_LEVEL", 80, 90, 100},
        {"STABILITY_CONTROL", 50, 25, 0},
        {"AUTO_SHIFTER", 1, 1, 0},
        {"IDEAL_LINE", 1, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.assist);
        // Comparing JSON with an int compares numbers across types, so 80.0 would pass too; these
        // rows check values and not kinds.
        EXPECT_EQ(presets.at("beginner").at(r.assist), r.beginner);
        EXPECT_EQ(presets.at("amateur").at(r.assist), r.amateur);
        EXPECT_EQ(presets.at("pro").at(r.assist), r.pro);
    }
}

TEST(ShippedTables, WeatherGroupsAndWeights) {
    const auto rules = loadAsset("content_rules.json");
    EXPECT_EQ(keysOf(rules), (std::vector<std::string>{"time_rules", "season_date_rules", "weather_groups",
                                                       "kunos_weather_types", "virtual_base_weather"}));
    const auto& groups = rules.at("weather_groups");
    const struct {
        const char* key;
        std::vector<std::string> types;
        // A negative weight marks a group that must have no "_chance" key at all.
        int weight;
    } rows[] = {
        {"snow_weather_types", {"9", "10", "11", "12", "13", "14"}, 10},
        {"summer_rain_weather_types", {"0", "1", "2", "7", "8", "27", "28", "32"}, 25},
        {"autumn_rain_weather_types", {"3", "4", "5", "6", "26"}, 15},
        {"autumn_dry_weather_types", {"19", "20", "21", "22"}, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        // The conversion throws if an id is stored as a number, so ids must be text; their order
        // within the group counts too.
        EXPECT_EQ(groups.at(r.key).get<std::vector<std::string>>(), r.types);
        // The weight sits beside its list under a derived name, for example
        // snow_weather_types_chance.
        const std::string weightKey = std::string(r.key) + "_chance";
        if (r.weight < 0) {
            EXPECT_FALSE(groups.contains(weightKey));  // autumn-dry weathers are drawn with the rest
        } else {
            // Both halves are needed: 10.0 would equal 10, and only the type check turns it away.
            EXPECT_TRUE(groups.at(weightKey).is_number_integer() && groups.at(weightKey) == r.weight)
                << groups.at(weightKey).dump();
        }
    }
    // Runs over whatever profiles the file holds, so a newly added one must also store
    // night_chance as a real and both temperatures as integers.
    for (const auto& profile : rules.at("season_date_rules").items()) {
        SCOPED_TRACE(profile.key());
        EXPECT_TRUE(profile.value().at("night_chance").is_number_float());
        EXPECT_TRUE(profile.value().at("ambient_temperature").is_number_integer());
        EXPECT_TRUE(profile.value().at("road_temperature").is_number_integer());
    }
}

TEST(ShippedTables, StockAndVirtualWeathers) {
    const auto rules = loadAsset("content_rules.json");
    const auto& kunos = rules.at("kunos_weather_types");
    // ordered_json keeps an object as a sequence, so this equality covers key order as well as the
    // names and ids. The ids are text: 15 without quotes would not match.
    EXPECT_EQ(kunos, ordered_json::parse(R"({"1_heavy_fog": "20", "2_light_fog": "21", "3_clear": "15",
        "4_mid_clear": "16", "5_light_clouds": "17", "6_mid_clouds": "18", "7_heavy_clouds": "19"})"));
    const auto& virtuals = rules.at("virtual_base_weather");
    // Fatal, so that the stepping back from end() below has an entry to land on.
    ASSERT_EQ(virtuals.size(), 26u);
    EXPECT_EQ(virtuals.begin().key(), "base_light_thunderstorm");
    EXPECT_EQ((--virtuals.end()).key(), "base_hail");
    for (const auto& item : virtuals.items()) {
        SCOPED_TRACE(item.key());
        // Exactly these three fields in this order; an extra field fails as much as a missing one.
        EXPECT_EQ(keysOf(item.value()), (std::vector<std::string>{"Name", "Weather_Type", "Race_Weather_Name"}));
        EXPECT_TRUE(item.value().at("Weather_Type").is_string());
        // Whatever is raced must be one of the game's stock weathers.
        EXPECT_TRUE(kunos.contains(item.value().at("Race_Weather_Name").get<std::string>()));
    }
    // A sample across the table. Weather_Type is the entry's own id, while Race_Weather_Name
    // points at a stock weather: base_hail has type "32", which is listed among the summer rain
    // types, but races as 7_heavy_clouds.
    const struct {
        const char* id;
        const char* name;
        const char* type;
        const char* race;
    } spot[] = {
        {"base_heavy_drizzle", "Heavy Drizzle", "5", "6_mid_clouds"},
        {"base_light_snow", "Light Snow", "9", "4_mid_clear"},
        {"base_smoke", "Smoke", "22", "1_heavy_fog"},
        {"base_squalls", "Squalls", "26", "7_heavy_clouds"},
        {"base_cold", "Cold", "29", "3_clear"},
        {"base_hail", "Hail", "32", "7_heavy_clouds"},
    };
    for (const auto& s : spot) {
        SCOPED_TRACE(s.id);
        const auto& row = virtuals.at(s.id);
        EXPECT_EQ(row.at("Name"), s.name);
        EXPECT_EQ(row.at("Weather_Type"), s.type);
        EXPECT_EQ(row.at("Race_Weather_Name"), s.race);
    }
}

TEST(ShippedTables, TrackLimitOverrides) {
    const auto overrides = loadAsset("track_limits_overrides.json");
    // Fifteen track entries plus the schema version, which shares the same object and must come
    // first.
    ASSERT_EQ(overrides.size(), 16u);
    EXPECT_EQ(overrides.begin().key(), "$schema_version");
    EXPECT_EQ(overrides.begin().value(), "1.1");
    for (const auto& item : overrides.items()) {
        // The version is a text value, not a track's object, and would fail the is_object check
        // below.
        if (item.key() == "$schema_version") continue;
        SCOPED_TRACE(item.key());
        ASSERT_TRUE(item.value().is_object());
        // Either field may be left out: value() then yields an empty array and the inner loop does
        // nothing.
        for (const char* field : {"ignored_spline_ranges", "strict_spline_ranges"}) {
            for (const auto& range : item.value().value(field, ordered_json::array())) {
                // The first two numbers are the start and end and are read by index, so they must
                // exist. More may follow, as in the three-number range checked at the end.
                ASSERT_GE(range.size(), 2u);
                // The start must be strictly below the end, so a range cannot wrap: [0.95, 0.05]
                // fails. With that order held, checking the start against 0 and the end against 1
                // bounds both numbers.
                EXPECT_LT(range[0].get<double>(), range[1].get<double>()) << range.dump();
                EXPECT_GE(range[0].get<double>(), 0.0);
                EXPECT_LE(range[1].get<double>(), 1.0);
            }
        }
    }
    EXPECT_EQ(overrides.at("vhe_interlagos:gp").at("ignored_spline_ranges").size(), 8u);
    EXPECT_EQ(overrides.at("jr_daytona_2026:road_course").at("strict_spline_ranges"),
              ordered_json::parse("[[0.6663, 0.7022, 2]]"));
}

TEST(ShippedTables, AcademyCourseIsChainedInOrder) {
    const auto academy = loadAsset("academy_lessons.json");
    EXPECT_EQ(keysOf(academy), (std::vector<std::string>{"track_key", "version", "lessons"}));
    const auto& lessons = academy.at("lessons");
    ASSERT_EQ(lessons.size(), 10u);
    for (size_t i = 0; i < lessons.size(); ++i) {
        const auto& lesson = lessons[i];
        SCOPED_TRACE(lesson.at("lesson_id").get<std::string>());
        // The order field counts from 1, so the lesson at index 0 carries 1.
        EXPECT_EQ(lesson.at("order"), i + 1);
        // The first lesson needs an empty list, not a missing key; each later one names exactly
        // the lesson before it. Inserting a lesson therefore means editing both of its neighbours.
        EXPECT_EQ(lesson.at("unlock_requires"),
                  i == 0 ? ordered_json::array() : ordered_json::array({lessons[i - 1].at("lesson_id")}));
        // The last lesson must still have the key, with null as its value, since at() throws when
        // it is absent.
        EXPECT_EQ(lesson.at("next_lesson_id"),
                  i + 1 < lessons.size() ? lessons[i + 1].at("lesson_id") : ordered_json(nullptr));
        // Star tiers come in order and the tier is always the rule's last field.
        int tier = 0;
        // Lessons without star_rules pass through here untouched; the diploma is one of them.
        for (const auto& rule : lesson.value("star_rules", ordered_json::array())) {
            EXPECT_EQ(keysOf(rule).back(), "awards_stars");
            // The counter goes up once per rule, as EXPECT_EQ evaluates its arguments once, so the
            // rules must award 1, 2, 3 and so on without gaps.
            EXPECT_EQ(rule.at("awards_stars"), ++tier);
        }
    }
    const auto& diploma = lessons.back();
    EXPECT_EQ(diploma.at("lesson_id"), "lesson_diploma");
    // The number in the image id does not follow the lesson's position: the tenth lesson uses
    // academy_11.
    EXPECT_EQ(diploma.at("image_placeholder_id"), "academy_11");
    // The diploma is graded by three star_conditions in place of star_rules, and must not carry
    // both.
    EXPECT_EQ(diploma.at("star_conditions").size(), 3u);
    EXPECT_FALSE(diploma.contains("star_rules"));
}

TEST(ShippedTables, AcademyRaceSetupsKeepTheirKinds) {
    const auto lessons = loadAsset("academy_lessons.json").at("lessons");
    const struct {
        const char* field;
        Kind kind;
    } fields[] = {
        {"weather_type", Kind::Text},       {"time_of_day", Kind::Text},
        {"time_mult", Kind::Real},          {"early_win_gap", Kind::Real},
        {"opponent", Kind::Integer},        {"default_overtake", Kind::Integer},
        {"default_session", Kind::Integer}, {"reset_session_timer_on_restart", Kind::Boolean},
    };
    int races = 0;
    for (const auto& lesson : lessons) {
        const auto& action = lesson.at("start_action");
        // Only actions of type academy_race may hold a race_config; for the others its presence is
        // a failure.
        if (action.at("type") != "academy_race") {
            EXPECT_FALSE(action.contains("race_config"));
            continue;
        }
        ++races;
        const std::string id = lesson.at("lesson_id").get<std::string>();
        SCOPED_TRACE(id);
        const auto& config = action.at("race_config");
        for (const auto& f : fields) {
            ASSERT_TRUE(config.contains(f.field)) << f.field;
            EXPECT_TRUE(hasKind(config.at(f.field), f.kind)) << f.field << " should be " << kKindNames[int(f.kind)];
        }
        // lesson_08 is the one race lesson that keeps its session timer running over a restart.
        EXPECT_EQ(config.at("reset_session_timer_on_restart").get<bool>(), id != "lesson_08");
        // This setting is optional, so its kind is checked only where it appears.
        if (config.contains("max_damage_percent")) {
            EXPECT_TRUE(config.at("max_damage_percent").is_number_float());
        }
    }
    // Guards the loop itself: if the action type were renamed, each lesson would take the skip
    // branch and the field checks would never run.
    EXPECT_EQ(races, 8);
}

TEST(ShippedTables, AchievementDefinitions) {
    const auto doc = loadAsset("achievements.json");
    EXPECT_EQ(doc.at("version"), 1);
    const auto& list = doc.at("achievements");
    ASSERT_EQ(list.size(), 14u);
    std::set<std::string> ids;
    std::set<std::string> spinModes;
    for (const auto& def : list) {
        const std::string id = def.at("achievement_id").get<std::string>();
        SCOPED_TRACE(id);
        // insert() reports false in second when the id was already there.
        EXPECT_TRUE(ids.insert(id).second) << "duplicate id";
        // Turns away only the letters A to Z; other characters are not examined.
        for (char c : id) EXPECT_FALSE(c >= 'A' && c <= 'Z');
        EXPECT_EQ(def.at("tier_texts").size(), 3u);
        const auto& rule = def.at("rule");
        // This rule type measures progress as fractions instead of counts: two values, strictly
        // rising and below 1.0, although the achievement still has three tier texts.
        if (rule.at("type") == "academy_graduation_progress") {
            EXPECT_FALSE(rule.contains("thresholds"));
            const auto& fractions = rule.at("tier_fractions");
            ASSERT_EQ(fractions.size(), 2u);
            EXPECT_TRUE(fractions[0].is_number_float() && fractions[1].is_number_float());
            EXPECT_LT(fractions[0].get<double>(), fractions[1].get<double>());
            EXPECT_LT(fractions[1].get<double>(), 1.0);
            continue;
        }
        const auto& thresholds = rule.at("thresholds");
        ASSERT_EQ(thresholds.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(thresholds[i].is_number_integer()) << thresholds.dump();
            if (i > 0) {
                // Strictly rising, so two tiers cannot share a threshold.
                EXPECT_LT(thresholds[i - 1], thresholds[i]) << thresholds.dump();
            }
        }
        if (rule.at("type") == "tournament_mode_points_sum") spinModes.insert(rule.at("spin_mode").get<std::string>());
    }
    // The set must match exactly, so a missing mode and an unknown one both fail; two achievements
    // for the same mode would collapse into one entry.
    EXPECT_EQ(spinModes, (std::set<std::string>{"single", "triple", "joker"}));
}

TEST(ShippedTables, EveryDrawHasCommentary) {
    const auto comments = loadAsset("gacha_comments.json");
    // Shared by all fifteen bucket and grade pairs, so a line reused under another grade is caught
    // too.
    std::set<std::string> lines;
    for (const char* bucket : {"single", "multi_progress", "multi_final"}) {
        for (const char* grade : {"very_bad", "bad", "normal", "good", "best"}) {
            SCOPED_TRACE(std::string(bucket) + ":" + grade);
            // The && stops at a missing bucket, so at(bucket) is not reached and the failure stays
            // a plain assertion.
            ASSERT_TRUE(comments.contains(bucket) && comments.at(bucket).contains(grade));
            int usable = 0;
            for (const auto& entry : comments.at(bucket).at(grade)) {
                // A missing English text becomes an empty string; such entries are skipped and do
                // not count as usable.
                const std::string en = entry.value("en", std::string());
                if (en.empty()) continue;
                ++usable;
                // The English line is an entry's identity: a repeat would defeat repeat avoidance.
                EXPECT_TRUE(lines.insert(en).second) << "repeated line: " << en;
            }
            EXPECT_GE(usable, 1);
        }
    }
}

TEST(ShippedTables, SpinModeNamesAreTranslated) {
    // Covers the English table only; other languages are not looked at here.
    const auto en = loadAsset("localization.json").at("en");
    for (const char* key : {"spin_mode_single", "spin_mode_triple", "spin_mode_joker", "msgbox_app_already_running"}) {
        ASSERT_TRUE(en.contains(key)) << key;
        EXPECT_FALSE(en.at(key).get<std::string>().empty()) << key;
    }
}

}  // namespace
