// The achievement definitions document, the file decision of a start, the texts and the
// milestone thresholds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/build_paths.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/texts.h"
#include "services/modes/achievements/thresholds.h"

namespace test_achievement_definitions {

namespace ach = quelvar::modes::achievements;
using nlohmann::ordered_json;

std::string shipped_bytes() {
    std::ifstream in(std::string(quelvar::build_paths::source_dir()) + "/assets/achievements.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A table that knows only the keys given; `tr` fills "{value}".
ach::Translate table(std::map<std::string, std::string> texts) {
    return [texts](std::string_view key, const std::map<std::string, std::string>& fields) {
        const auto it = texts.find(std::string(key));
        std::string text = it == texts.end() ? std::string(key) : it->second;
        for (const auto& [name, value] : fields) {
            const std::string slot = "{" + name + "}";
            for (auto p = text.find(slot); p != std::string::npos; p = text.find(slot)) text.replace(p, slot.size(), value);
        }
        return text;
    };
}

TEST(AchievementDefinitions, RowsAreNormalizedAndBadRowsDropped) {
    const ordered_json raw = {
        {"version", 7},
        {"extra", {{"kept", true}}},
        {"achievements",
         {{{"achievement_id", "  Lucky_Dog "}, {"title", "  Lucky Dog "}, {"tier_texts", {"one"}}, {"junk", 1}},
          {{"achievement_id", "no_title"}, {"title", ""}},
          {{"achievement_id", "gambler"}, {"title", "G1"}, {"description", ""},
           {"tier_texts", {"a", nullptr, 0, "d", "e"}}, {"rule", {{"type", "x"}}}},
          "not a record",
          {{"achievement_id", "gambler"}, {"title", "G2"}},
          {{"achievement_id", "champion"}, {"title", "Champion"}}}}};
    const ordered_json doc = ach::normalize_achievements_document(raw);
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["extra"], ordered_json({{"kept", true}}));
    ASSERT_EQ(doc["achievements"].size(), 4u);
    const ordered_json& lucky = doc["achievements"][0];
    EXPECT_EQ(lucky, ordered_json({{"achievement_id", "lucky_dog"}, {"title", "Lucky Dog"}, {"description", ""},
                                   {"tier_texts", {"one", "", ""}}, {"rule", ordered_json::object()}}));
    EXPECT_EQ(doc["achievements"][1]["tier_texts"], ordered_json({"a", "", ""}));
    // Both gambler rows stay; the map holds the later; champion is in neither view.
    const ordered_json map = ach::authored_achievement_map(doc);
    EXPECT_EQ(map["gambler"]["title"], "G2");
    EXPECT_FALSE(map.contains("champion"));
    EXPECT_EQ(ach::authored_achievements_list(doc).size(), 3u);
    EXPECT_EQ(ach::authored_achievement_ids(doc), (std::vector<std::string>{"lucky_dog", "gambler", "gambler"}));
    EXPECT_EQ(ach::default_selected_achievement_id(doc), "lucky_dog");
    EXPECT_EQ(ach::achievement_rule(map, " GAMBLER "), ordered_json::object());
}

TEST(AchievementDefinitions, CompiledListIsWrappedButAFileListIsNot) {
    const ordered_json rows = {{{"achievement_id", "a"}, {"title", "A"}}};
    EXPECT_EQ(ach::document_from_compiled_table(rows)["achievements"].size(), 1u);
    const ach::DefinitionsFileRead read = ach::read_definitions_file(rows.dump());
    EXPECT_TRUE(read.document["achievements"].empty());
    EXPECT_FALSE(read.load_error);
}

TEST(AchievementDefinitions, FileDecisions) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;
        bool error;
    };
    const std::string normalized = ach::definitions_file_bytes(ach::default_achievements_document());
    const Case cases[] = {
        {"missing file reads as the defaults", std::nullopt, false},
        {"byte-order mark", "\xEF\xBB\xBF{}", true},
        {"typo", "{\"version\": 1,,}", true},
        {"trailing comma", "{\"achievements\": [],}", true},
        {"already normalized", normalized, false},
        {"record in another layout", "{\"version\":1,\"achievements\":[]}\n", false},
        {"too deep", std::string(100, '[') + std::string(100, ']'), true},
    };
    for (const Case& c : cases) {
        const ach::DefinitionsFileRead read = ach::read_definitions_file(c.bytes);
        // The document read is the normalised one: written out and read again it stays the same.
        EXPECT_EQ(ach::read_definitions_file(ach::definitions_file_bytes(read.document)).document, read.document)
            << c.name;
        EXPECT_EQ(read.load_error.has_value(), c.error) << c.name;
        if (read.load_error) {
            EXPECT_EQ(read.load_error->rfind("Failed to load achievements config, using defaults: ", 0), 0u);
        }
    }
    EXPECT_TRUE(ach::read_definitions_file(std::nullopt, "Permission denied").load_error);
}

TEST(AchievementDefinitions, ShippedFileIsAlreadyNormalized) {
    const std::string bytes = shipped_bytes();
    const ach::DefinitionsFileRead read = ach::read_definitions_file(bytes);
    EXPECT_FALSE(read.load_error);
    EXPECT_EQ(ach::definitions_file_bytes(read.document), bytes) << "the shipped definitions are stored normalised";
    EXPECT_EQ(read.document["achievements"].size(), 14u);
    EXPECT_EQ(ach::authored_achievement_ids(read.document).size(), 13u);
}

TEST(AchievementTexts, ThousandsAndFallbacks) {
    EXPECT_EQ(ach::group_thousands(50000), "50,000");
    EXPECT_EQ(ach::group_thousands(1000000), "1,000,000");
    EXPECT_EQ(ach::group_thousands(999), "999");
    const ach::Translate tr = table({{"known", "Known"}, {"self", "self"}});
    EXPECT_EQ(ach::tr_fallback(tr, "   ", "fb"), "fb");
    EXPECT_EQ(ach::tr_fallback(tr, "   "), "");
    EXPECT_EQ(ach::tr_fallback(tr, " known ", "fb"), "Known");
    EXPECT_EQ(ach::tr_fallback(tr, "self", "fb"), "fb") << "an entry equal to its key counts as missing";
    EXPECT_EQ(ach::achievement_localization_key("Gambler ", "Title"), "achievements_gambler_title");
    EXPECT_EQ(ach::achievement_localization_key("gambler", "tier", 2), "achievements_gambler_tier_2");
    EXPECT_EQ(ach::achievement_localization_key("gambler", "tier", 0), "achievements_gambler_tier_0");
    EXPECT_EQ(ach::achievement_localization_key("gambler", ""), "");
}

TEST(AchievementTexts, FillValueField) {
    struct Case {
        const char* text;
        std::optional<std::string> filled;
    };
    const Case cases[] = {
        {"Lessons: {value}", "Lessons: 3"},
        {"{{value}} is {value}", "{value} is 3"},
        {"{value} of {total}", std::nullopt},
        {"{} {value}", std::nullopt},
        {"{0}", std::nullopt},
        {"{value", std::nullopt},
        {"a } b", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ach::fill_value_field(c.text, 3), c.filled) << c.text;
}

TEST(AchievementTexts, TierTextsOfShippedKinds) {
    const ach::DefinitionsFileRead read = ach::read_definitions_file(shipped_bytes());
    const ordered_json map = ach::authored_achievement_map(read.document);
    ach::TierTextInputs in;
    in.tr = table({{"achievements_progress_credits", "{value} CR"}, {"achievements_progress_points", "{value} pts"}});
    in.graduation_lesson_count = 9;
    using Texts = std::array<std::string, 3>;
    EXPECT_EQ(ach::achievement_tier_texts(map["gambler"], in), (Texts{"50,000 CR", "500,000 CR", "1,000,000 CR"}));
    EXPECT_EQ(ach::achievement_tier_texts(map["lucky_dog"], in), (Texts{"50 pts", "100 pts", "200 pts"}));
    EXPECT_EQ(ach::achievement_tier_texts(map["gentleman"], in), (Texts{"1 tournament", "3 tournaments", "6 tournaments"}));
    EXPECT_EQ(ach::achievement_tier_texts(map["academy_graduate"], in),
              (Texts{"Lessons: 3", "Lessons: 6", "Receive a diploma of the Academy."}));
    ordered_json other = map["gentleman"];
    other["tier_texts"] = {"{value} left", "", ""};
    EXPECT_EQ(ach::achievement_tier_texts(other, in)[0], "{value} left") << "only graduation fills its tiers";
    ordered_json naming = map["academy_graduate"];
    naming["tier_texts"] = {"{value} of {total}", "", ""};
    EXPECT_EQ(ach::achievement_tier_texts(naming, in)[0], "{value} of {total}");
    ordered_json two = map["lucky_dog"];
    two["rule"]["thresholds"] = {-5, 10};
    EXPECT_EQ(ach::achievement_tier_texts(two, in), (Texts{"0 pts", "10 pts", ""}));
    EXPECT_EQ(ach::achievement_title(in.tr, map["gambler"]), "Gambler");
    EXPECT_EQ(ach::achievement_title(in.tr, ordered_json::object(), "unknown_id"), "unknown_id");
}

TEST(AchievementThresholds, AnchoredExamples) {
    struct Case {
        double anchor;
        const char* type;
        ordered_json fractions;
        ordered_json expected;
    };
    const Case cases[] = {
        {12345, "knockout_credits_earned_milestone", {0.5, 1, 2}, {6000, 12000, 25000}},
        {5000, "high_stakes_credits_earned_milestone", {0.5, 0.7, 0.9}, {2000, 4000, 5000}},
        {1800, "knockout_credits_earned_milestone", {0.1, 0.2, 0.3}, {1000, 2000, 3000}},
        {250, "tournament_mode_points_sum", {0.25, 0.5, 1}, {62, 125, 250}},
        {7, "tournament_mode_points_sum", {0.5, 1.5}, {4, 10}},
        {100, "tournament_mode_points_sum", {0.5, 0.4, 0.3, 0.9}, {50, 51, 52}},
        {100, "tournament_mode_points_sum", {-1, "0.2"}, {1, 20}},
    };
    for (const Case& c : cases) {
        const ordered_json rule = {{"type", c.type}, {"anchor_balance_key", " ANCHOR "}, {"threshold_fractions", c.fractions},
                                   {"thresholds", {1, 2, 3}}};
        const auto result = ach::milestone_rule_thresholds(
            rule, [&](std::string_view key) { return key == "ANCHOR" ? std::optional<double>(c.anchor) : std::nullopt; });
        EXPECT_TRUE(result.anchored);
        EXPECT_EQ(result.thresholds, c.expected) << c.anchor;
    }
    const ordered_json stored = {{"anchor_balance_key", "  "}, {"threshold_fractions", {0.5}}, {"thresholds", {5, 6}}};
    EXPECT_EQ(ach::milestone_rule_thresholds(stored, {}).thresholds, ordered_json({5, 6}));
    const auto missing = ach::milestone_rule_thresholds({{"anchor_balance_key", "NOPE"}, {"threshold_fractions", {1}}},
                                                        [](std::string_view) { return std::nullopt; });
    EXPECT_TRUE(missing.error);
    EXPECT_TRUE(missing.thresholds.empty());
    EXPECT_EQ(ach::achievement_progress_unit_meta(" Knockout_Credits_Earned_Milestone ").step, 1000);
    EXPECT_EQ(ach::achievement_progress_unit_meta("whatever").unit_key, "");
}

}  // namespace test_achievement_definitions
