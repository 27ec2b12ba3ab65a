// Shared vocabularies that later subsystems index by position or key.
#include <gtest/gtest.h>

#include "config/constants.h"

using nlohmann::ordered_json;
namespace config = quelvar::config;

// The presets member names appear here in the order they must be inserted, because ordered_json
// keeps insertion order and dump() without arguments adds no whitespace. Reordering or renaming a
// member therefore fails the text comparison, even if the content stays equal.
TEST(Constants, DefaultLeaderboardDocumentsAreIndependent) {
    ordered_json first = config::get_default_leaderboard_data();
    const ordered_json second = config::get_default_leaderboard_data();
    EXPECT_EQ(first.dump(), R"({"version":1,"seasons":{"default":{"presets":{)"
                            R"("beginner":{"leaderboards":{"single":[],"triple":[],"joker":[]},"coop_leaderboard":[]},)"
                            R"("amateur":{"leaderboards":{"single":[],"triple":[],"joker":[]},"coop_leaderboard":[]},)"
                            R"("pro":{"leaderboards":{"single":[],"triple":[],"joker":[]},"coop_leaderboard":[]}}}}})");
    // Changing one array inside first must not show in second, in the sibling preset of the same
    // document, or in a document fetched afterwards.
    first["seasons"]["default"]["presets"]["beginner"]["leaderboards"]["single"].push_back({{"name", "A"}});
    EXPECT_TRUE(second["seasons"]["default"]["presets"]["beginner"]["leaderboards"]["single"].empty());
    EXPECT_TRUE(first["seasons"]["default"]["presets"]["amateur"]["leaderboards"]["single"].empty());
    EXPECT_TRUE(
        config::get_default_leaderboard_data()["seasons"]["default"]["presets"]["beginner"]["leaderboards"]["single"]
            .empty());
}

TEST(Constants, SpinModesAndLocales) {
    ASSERT_NE(config::find_spin_mode("single"), nullptr);
    EXPECT_EQ(config::find_spin_mode("single")->max_spins, 1);
    EXPECT_EQ(config::find_spin_mode("joker")->text_key, "spin_mode_joker");
    // Mode keys match by exact letter case, so a capital letter gives a null pointer.
    EXPECT_EQ(config::find_spin_mode("Triple"), nullptr);
    EXPECT_NE(config::find_spin_mode(config::DEFAULT_SPIN_MODE), nullptr);
    // Position matters here: the default locale has to stay the first entry.
    EXPECT_EQ(config::SUPPORTED_LOCALES.front().first, config::DEFAULT_LOCALE);
}
